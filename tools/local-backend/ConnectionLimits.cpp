#include "ConnectionLimits.h"

#include <QTcpSocket>

#include <algorithm>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

int ConnectionLimits::httpConnectionsFor(qint64 openFilesLimit)
{
    const qint64 shared = std::max<qint64>(0, openFilesLimit - kReservedFiles);
    return int(std::min<qint64>(kMostConnections, shared * 3 / 4));
}

int ConnectionLimits::liveConnectionsFor(qint64 openFilesLimit)
{
    const qint64 shared = std::max<qint64>(0, openFilesLimit - kReservedFiles);
    return int(std::min<qint64>(kMostConnections / 3, shared / 4));
}

qint64 ConnectionLimits::openFilesLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024; // the usual default
    return limit.rlim_cur == RLIM_INFINITY ? qint64(1) << 30 : qint64(limit.rlim_cur);
}

qint64 ConnectionLimits::raiseOpenFilesLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    return openFilesLimit();
}

ConnectionLimits::ConnectionLimits(std::function<void(QTcpSocket *)> resume, QObject *parent)
    : QObject(parent), m_resume(std::move(resume))
{
    m_clock.start();
    connect(&m_sweep, &QTimer::timeout, this, &ConnectionLimits::sweep);
    setBounds(m_bounds);
}

void ConnectionLimits::setBounds(const Bounds &bounds)
{
    m_bounds = bounds;
    // Often enough that a timeout is at most a quarter late; one pass over the connections each time.
    m_sweep.start(std::clamp(std::min(bounds.headTimeoutMs, bounds.sendTimeoutMs) / 4, 10, 1000));
}

ConnectionLimits::Connection *ConnectionLimits::find(QTcpSocket *socket)
{
    const auto found = m_connections.constFind(socket);
    return found == m_connections.cend() ? nullptr : &**found;
}

void ConnectionLimits::close(QTcpSocket *socket)
{
    // Nothing more of it is read; it closes once the turn that may be using it is over.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
}

bool ConnectionLimits::makeRoom()
{
    if (m_bounds.maxConnections <= 0)
        return false;
    while (m_connections.size() >= m_bounds.maxConnections && !m_order.empty()) {
        QTcpSocket *stalest = m_order.front().socket;
        forget(stalest);
        // At once: its descriptor is what the new connection needs.
        QObject::disconnect(stalest, &QTcpSocket::readyRead, nullptr, nullptr);
        stalest->abort();
    }
    return true;
}

void ConnectionLimits::add(QTcpSocket *socket)
{
    m_order.push_back(Connection{socket});
    m_connections.insert(socket, std::prev(m_order.end()));
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { taken(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
}

void ConnectionLimits::forget(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    m_heldTotal -= (*found)->held;
    m_order.erase(*found);
    m_connections.erase(found);
    QObject::disconnect(socket, nullptr, this, nullptr);
}

void ConnectionLimits::headStarted(QTcpSocket *socket)
{
    if (Connection *connection = find(socket))
        connection->headStartedMs = now();
}

void ConnectionLimits::requestWhole(QTcpSocket *socket)
{
    const auto found = m_connections.constFind(socket);
    if (found == m_connections.cend())
        return;
    const Order::iterator connection = *found;
    connection->headStartedMs = -1;
    m_order.splice(m_order.end(), m_order, connection);
}

void ConnectionLimits::setUnansweredBytes(QTcpSocket *socket, qint64 bytes)
{
    if (Connection *connection = find(socket)) {
        connection->unanswered = bytes;
        recount(*connection);
    }
}

bool ConnectionLimits::mayRead(QTcpSocket *socket)
{
    Connection *connection = find(socket);
    if (!connection)
        return true;
    if (connection->paused)
        return false;
    if (socket->bytesToWrite() <= m_bounds.readAheadMark)
        return true;
    connection->paused = true;
    return false;
}

void ConnectionLimits::answered(QTcpSocket *socket)
{
    Connection *connection = find(socket);
    if (!connection)
        return;
    if (connection->waitingSinceMs < 0 && socket->bytesToWrite() > 0)
        connection->waitingSinceMs = now();
    recount(*connection);
}

void ConnectionLimits::taken(QTcpSocket *socket)
{
    Connection *connection = find(socket);
    if (!connection)
        return;
    connection->waitingSinceMs = socket->bytesToWrite() > 0 ? now() : -1;
    connection->unsent = -1;
    recount(*connection);
    if (connection->paused && socket->bytesToWrite() <= m_bounds.readAheadMark)
        resume(*connection);
}

void ConnectionLimits::resume(Connection &connection)
{
    connection.paused = false;
    // A head cut short while nothing was read is timed from now.
    if (connection.headStartedMs >= 0)
        connection.headStartedMs = now();
    m_resume(connection.socket);
}

void ConnectionLimits::recount(Connection &connection)
{
    const qint64 held = connection.socket->bytesToWrite() + connection.unanswered;
    m_heldTotal += held - connection.held;
    connection.held = held;
    while (m_heldTotal > m_bounds.maxHeldBytes && !m_order.empty()) {
        const auto most = std::max_element(m_order.begin(), m_order.end(),
                                           [](const Connection &a, const Connection &b) { return a.held < b.held; });
        QTcpSocket *socket = most->socket;
        forget(socket);
        close(socket);
    }
}

qint64 ConnectionLimits::unsentBytes(QTcpSocket *socket)
{
    int queued = 0;
    if (socket->socketDescriptor() < 0 || ::ioctl(int(socket->socketDescriptor()), SIOCOUTQ, &queued) != 0)
        queued = 0;
    return socket->bytesToWrite() + queued;
}

void ConnectionLimits::sweep()
{
    const qint64 at = now();
    QList<QTcpSocket *> late;
    for (Connection &connection : m_order) {
        if (connection.waitingSinceMs >= 0) {
            // Any byte the client took since the last look counts, not only a new write to the system.
            const qint64 unsent = unsentBytes(connection.socket);
            if (unsent < connection.unsent)
                connection.waitingSinceMs = at;
            connection.unsent = unsent;
        }
        // A held-back connection's head waits for the backend, not for its client.
        const bool headLate = connection.headStartedMs >= 0 && !connection.paused
            && at - connection.headStartedMs > m_bounds.headTimeoutMs;
        const bool unread = connection.waitingSinceMs >= 0 && at - connection.waitingSinceMs > m_bounds.sendTimeoutMs;
        if (headLate || unread)
            late.append(connection.socket);
    }
    for (QTcpSocket *socket : std::as_const(late)) {
        forget(socket);
        close(socket);
    }
}
