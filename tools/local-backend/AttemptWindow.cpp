#include "AttemptWindow.h"

#include <algorithm>
#include <chrono>

qint64 AttemptWindow::now()
{
    // A steady clock: keys stay in order of their last attempt when the wall clock is set back.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AttemptWindow::sweep(qint64 now)
{
    while (!m_order.empty() && m_order.front().times.last() <= now - m_windowMs) {
        m_keys.remove(m_order.front().key);
        m_order.pop_front();
    }
}

int AttemptWindow::secondsUntilOut(qint64 at, qint64 now) const
{
    return int(std::max<qint64>(1, (at + m_windowMs - now + 999) / 1000));
}

void AttemptWindow::record(const QString &key)
{
    const qint64 at = now();
    sweep(at);
    auto found = m_keys.constFind(key);
    if (found == m_keys.cend()) {
        if (m_keys.size() >= m_maxKeys)
            return;
        m_order.push_back(Attempts{key, {at}});
        m_keys.insert(key, std::prev(m_order.end()));
        return;
    }
    const Order::iterator entry = *found;
    entry->times.append(at);
    // Only the newest `limit` attempts decide when the key may go on.
    if (m_limit > 0 && entry->times.size() > m_limit)
        entry->times.remove(0, entry->times.size() - m_limit);
    m_order.splice(m_order.end(), m_order, entry);
}

int AttemptWindow::secondsToWait(const QString &key)
{
    const qint64 at = now();
    sweep(at);
    const auto found = m_keys.constFind(key);
    if (found == m_keys.cend())
        return m_keys.size() < m_maxKeys || m_order.empty() ? 0 : secondsUntilOut(m_order.front().times.last(), at);
    const QList<qint64> &times = (*found)->times;
    const qsizetype inWindow =
        times.cend() - std::upper_bound(times.cbegin(), times.cend(), at - m_windowMs);
    if (m_limit <= 0 || inWindow < m_limit)
        return 0;
    // The attempt that has to leave the window before there is room for one more.
    return secondsUntilOut(times.at(times.size() - m_limit), at);
}

void AttemptWindow::forget(const QString &key)
{
    const auto found = m_keys.constFind(key);
    if (found == m_keys.cend())
        return;
    m_order.erase(*found);
    m_keys.erase(found);
}

void AttemptWindow::clear()
{
    m_keys.clear();
    m_order.clear();
}
