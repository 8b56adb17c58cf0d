#include "AttemptWindow.h"

#include <QDateTime>

namespace {
// Past this many keys, each new attempt first sweeps out the keys whose attempts have all left the
// window, so that many numbers tried once each do not pile up.
constexpr qsizetype kSweepAbove = 4096;
} // namespace

QList<qint64> *AttemptWindow::recent(const QString &key, qint64 now)
{
    auto it = m_attempts.find(key);
    if (it == m_attempts.end())
        return nullptr;
    it->removeIf([&](qint64 at) { return at <= now - m_windowMs; });
    if (it->isEmpty()) {
        m_attempts.erase(it);
        return nullptr;
    }
    return &*it;
}

void AttemptWindow::record(const QString &key)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_attempts.size() > kSweepAbove) {
        m_attempts.removeIf([&](const QHash<QString, QList<qint64>>::iterator &it) {
            return it->isEmpty() || it->last() <= now - m_windowMs;
        });
    }
    QList<qint64> &attempts = m_attempts[key];
    attempts.append(now);
    // Only the newest `limit` attempts decide when the key may go on.
    if (attempts.size() > m_limit && m_limit > 0)
        attempts.remove(0, attempts.size() - m_limit);
}

int AttemptWindow::secondsToWait(const QString &key)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QList<qint64> *attempts = recent(key, now);
    if (!attempts || attempts->size() < m_limit)
        return 0;
    // The attempt that has to leave the window before there is room for one more.
    const qint64 until = attempts->at(attempts->size() - m_limit) + m_windowMs;
    return int(std::max<qint64>(1, (until - now + 999) / 1000));
}
