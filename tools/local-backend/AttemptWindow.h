#pragma once
// Attempts per key (a phone number, an account) over a sliding window of time: once a key has had
// its limit within the window, it waits until its oldest attempt leaves the window. Kept for one
// run only.
#include <QHash>
#include <QList>
#include <QString>

class AttemptWindow
{
public:
    AttemptWindow(int limit, int windowSeconds) : m_limit(limit), m_windowMs(qint64(windowSeconds) * 1000) {}

    void setLimit(int limit, int windowSeconds)
    {
        m_limit = limit;
        m_windowMs = qint64(windowSeconds) * 1000;
    }
    int limit() const { return m_limit; }

    void record(const QString &key);
    // Seconds until the key may try again (at least 1 while it waits); 0 when it may now.
    int secondsToWait(const QString &key);
    void forget(const QString &key) { m_attempts.remove(key); }
    void clear() { m_attempts.clear(); }

private:
    // Drops the key's attempts that have left the window; the key too when none is left.
    QList<qint64> *recent(const QString &key, qint64 now);

    int m_limit;
    qint64 m_windowMs;
    QHash<QString, QList<qint64>> m_attempts; // ms since the epoch, oldest first
};
