#pragma once
// Attempts per key (a phone number, a name typed, an account) over a sliding window of time: once a
// key has had its limit within the window, it waits until its oldest attempt leaves the window.
// Keys are kept in the order of their last attempt, so a key whose attempts have all left the
// window is dropped from the front, and a record costs the same however many keys there are.
// Kept for one run only.
#include <QHash>
#include <QList>
#include <QString>

#include <list>

class AttemptWindow
{
public:
    // Far above what people reach within a window; only a flood of made-up keys fills it.
    static constexpr qsizetype kDefaultMaxKeys = 65536;

    AttemptWindow(int limit, int windowSeconds, qsizetype maxKeys = kDefaultMaxKeys)
        : m_limit(limit), m_windowMs(qint64(windowSeconds) * 1000), m_maxKeys(maxKeys)
    {
    }

    void setLimit(int limit, int windowSeconds)
    {
        m_limit = limit;
        m_windowMs = qint64(windowSeconds) * 1000;
    }
    int limit() const { return m_limit; }
    void setMaxKeys(qsizetype maxKeys) { m_maxKeys = maxKeys; }
    // Keys with an attempt still inside the window (and perhaps some that left it since the last call).
    qsizetype keyCount() const { return m_keys.size(); }

    // Counts an attempt of the key. Callers ask secondsToWait first: while every place is taken,
    // a new key is not counted, and secondsToWait has it wait.
    void record(const QString &key);
    // Seconds until the key may try again (at least 1 while it waits); 0 when it may now. While
    // every place is taken by keys that are still inside the window, a key not among them waits
    // for the first place to free: no one's count is pushed out to make room, so a flood of new
    // keys cannot give a guesser a fresh count.
    int secondsToWait(const QString &key);
    void forget(const QString &key);
    void clear();

private:
    struct Attempts
    {
        QString key;
        QList<qint64> times; // ms of a steady clock, oldest first, at most the limit
    };
    using Order = std::list<Attempts>;

    static qint64 now();
    // Drops the keys whose last attempt has left the window: they are at the front.
    void sweep(qint64 now);
    // Seconds until the attempt at `at` leaves the window, at least 1.
    int secondsUntilOut(qint64 at, qint64 now) const;

    int m_limit;
    qint64 m_windowMs;
    qsizetype m_maxKeys;
    Order m_order; // by last attempt, oldest first
    QHash<QString, Order::iterator> m_keys;
};
