#pragma once
// Attempts per key (a phone number, a name typed, an account) over a sliding window of time: once a
// key has had its limit within the window, it waits until its oldest attempt leaves the window.
//
// A key is kept as a fixed-size digest of its text, so a name of any length costs the same few
// bytes. The table holds a bounded number of keys, and a full table never refuses a key it has not
// seen: it drops the key whose last attempt is oldest, taking first those below their limit, so a
// flood of made-up keys pushes out a waiting key only once every place is held by a waiting key.
// Keys are kept in the order of their last attempt, so a record costs the same however many keys
// there are. Kept for one run only.
#include "SteadyClock.h"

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

    // Milliseconds of a steady clock: what the window reads as now (tests set their own).
    using Clock = steadyclock::Clock;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Counts an attempt of the key; a new key in a full table takes the place of another.
    void record(const QString &key);
    // Seconds until the key may try again (at least 1 while it waits); 0 when it may now, as a key
    // that is not counted may.
    int secondsToWait(const QString &key);
    void forget(const QString &key);
    void clear();

private:
    using Digest = quint64;
    struct Attempts
    {
        Digest key;
        QList<qint64> times; // ms of a steady clock, oldest first, at most the limit
        bool held = false;   // in m_held: it had reached its limit at its last attempt
    };
    using Order = std::list<Attempts>;

    static Digest digestOf(const QString &key);
    // Drops the keys whose last attempt has left the window: they are at the front of each order.
    void sweep(qint64 now);
    // Makes room for one more key: the oldest of those below their limit goes, else the oldest of all.
    void dropOne();
    Order &orderOf(const Attempts &attempts) { return attempts.held ? m_held : m_open; }
    qsizetype attemptsInWindow(const Attempts &attempts, qint64 now) const;
    // Seconds until the attempt at `at` leaves the window, at least 1.
    int secondsUntilOut(qint64 at, qint64 now) const;

    int m_limit;
    qint64 m_windowMs;
    qsizetype m_maxKeys;
    Clock m_clock = steadyclock::milliseconds;
    // Each by last attempt, oldest first: keys below their limit at their last attempt, and keys
    // that reached it (a guesser's, which a flood should not push out first).
    Order m_open;
    Order m_held;
    QHash<Digest, Order::iterator> m_keys;
};
