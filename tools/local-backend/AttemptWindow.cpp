#include "AttemptWindow.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

AttemptWindow::Digest AttemptWindow::digestOf(const QString &key)
{
    // Two keys that share a digest share a count: at worst one of them waits early. Finding a
    // text with the digest of someone else's key is out of reach.
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(key.constData()), key.size() * qsizetype(sizeof(QChar))),
        QCryptographicHash::Sha256);
    Digest digest = 0;
    std::memcpy(&digest, hash.constData(), sizeof digest);
    return digest;
}

void AttemptWindow::sweep(qint64 now)
{
    for (Order *order : {&m_open, &m_held}) {
        while (!order->empty() && order->front().times.last() <= now - m_windowMs) {
            m_keys.remove(order->front().key);
            order->pop_front();
        }
    }
}

void AttemptWindow::dropOne()
{
    Order &order = m_open.empty() ? m_held : m_open;
    if (order.empty())
        return;
    m_keys.remove(order.front().key);
    order.pop_front();
}

qsizetype AttemptWindow::attemptsInWindow(const Attempts &attempts, qint64 now) const
{
    return attempts.times.cend()
        - std::upper_bound(attempts.times.cbegin(), attempts.times.cend(), now - m_windowMs);
}

int AttemptWindow::secondsUntilOut(qint64 at, qint64 now) const
{
    return int(std::max<qint64>(1, (at + m_windowMs - now + 999) / 1000));
}

void AttemptWindow::record(const QString &key)
{
    const qint64 at = m_clock();
    sweep(at);
    const Digest digest = digestOf(key);
    auto found = m_keys.find(digest);
    if (found == m_keys.end()) {
        if (m_maxKeys <= 0)
            return;
        while (m_keys.size() >= m_maxKeys)
            dropOne();
        m_open.push_back(Attempts{digest, {at}});
        found = m_keys.insert(digest, std::prev(m_open.end()));
    } else {
        (*found)->times.append(at);
    }
    const Order::iterator entry = *found;
    Order &from = orderOf(*entry);
    // Only the newest `limit` attempts decide when the key may go on.
    if (m_limit > 0 && entry->times.size() > m_limit)
        entry->times.remove(0, entry->times.size() - m_limit);
    entry->held = m_limit > 0 && attemptsInWindow(*entry, at) >= m_limit;
    Order &to = orderOf(*entry);
    to.splice(to.end(), from, entry);
}

int AttemptWindow::secondsToWait(const QString &key)
{
    const qint64 at = m_clock();
    sweep(at);
    const auto found = m_keys.constFind(digestOf(key));
    if (found == m_keys.cend())
        return 0;
    const Attempts &attempts = **found;
    if (m_limit <= 0 || attemptsInWindow(attempts, at) < m_limit)
        return 0;
    // The attempt that has to leave the window before there is room for one more.
    return secondsUntilOut(attempts.times.at(attempts.times.size() - m_limit), at);
}

void AttemptWindow::forget(const QString &key)
{
    const auto found = m_keys.constFind(digestOf(key));
    if (found == m_keys.cend())
        return;
    orderOf(**found).erase(*found);
    m_keys.erase(found);
}

void AttemptWindow::clear()
{
    m_keys.clear();
    m_open.clear();
    m_held.clear();
}
