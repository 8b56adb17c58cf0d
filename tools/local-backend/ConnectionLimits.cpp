#include "ConnectionLimits.h"

#include <QList>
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
    connect(&m_sweep, &QTimer::timeout, this, &ConnectionLimits::sweep);
    setBounds(m_bounds);
}

void ConnectionLimits::setBounds(const Bounds &bounds)
{
    m_bounds = bounds;
    // Often enough that a timeout is at most a quarter late; one pass over the connections each time.
    const int shortest = std::min({bounds.headTimeoutMs, bounds.sendTimeoutMs, bounds.idleTimeoutMs});
    m_sweep.start(std::clamp(shortest / 4, 10, 1000));
}

ConnectionLimits::Connection *ConnectionLimits::find(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    return found == m_connections.end() ? nullptr : &found->second;
}

void ConnectionLimits::close(QTcpSocket *socket)
{
    // Nothing more of it is read; it closes once the turn that may be using it is over.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
}

bool ConnectionLimits::makeRoom()
{
    while (connectionCount() >= m_bounds.maxConnections) {
        Connection *chosen = chooseRoom(m_clock());
        if (!chosen)
            return false;
        QTcpSocket *socket = chosen->socket;
        forget(socket);
        // At once: its descriptor is what the new connection needs.
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->abort();
    }
    return true;
}

ConnectionLimits::Connection *ConnectionLimits::chooseRoom(qint64 at)
{
    // An answer written since the last look may have been taken whole: its connection is idle now.
    for (int looks = 0; looks < kLooksPerRoom && m_idle.empty() && !m_written.empty(); ++looks) {
        Connection &written = *m_written.begin()->connection;
        look(written, at);
        reorder(written);
    }
    const Connection *looked = nullptr;
    for (int looks = 0;; ++looks) {
        if (!m_idle.empty())
            return m_idle.begin()->connection;
        Connection *request = m_requests.empty() ? nullptr : m_requests.begin()->connection;
        if (m_answering.empty())
            return request;
        // The answer whose client took nothing for longest, as far as the last look saw. A look
        // only moves a connection later, so when this one has not stalled, none after it has.
        Connection &answer = *m_answering.begin()->connection;
        if (at - answer.takenMs <= m_bounds.stalledAfterMs || (request && quietSince(*request) <= answer.takenMs))
            return request;
        if (&answer == looked)
            return &answer;
        // Clients that took bytes since the sweep last looked move back as they are looked at;
        // past the looks a new connection may cost, room comes from a request or not at all.
        if (looks == kLooksPerRoom)
            return request;
        look(answer, at);
        reorder(answer);
        looked = &answer;
    }
}

void ConnectionLimits::add(QTcpSocket *socket)
{
    const qint64 at = m_clock();
    Connection &connection = m_connections.try_emplace(socket).first->second;
    connection.socket = socket;
    connection.lastByteMs = at;
    connection.takenMs = at;
    connection.serial = ++m_added;
    reorder(connection);
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { taken(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
}

void ConnectionLimits::forget(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection &connection = found->second;
    stand(connection.room, nullptr, {});
    stand(connection.unlooked, nullptr, {});
    stand(connection.holding, nullptr, {});
    m_heldTotal -= connection.held;
    m_connections.erase(found);
    QObject::disconnect(socket, nullptr, this, nullptr);
}

bool ConnectionLimits::received(QTcpSocket *socket, qint64 unansweredBytes)
{
    Connection *connection = find(socket);
    if (!connection)
        return false;
    connection->lastByteMs = m_clock();
    connection->unanswered = unansweredBytes;
    return recount(*connection);
}

void ConnectionLimits::headStarted(QTcpSocket *socket)
{
    if (Connection *connection = find(socket)) {
        connection->headStartedMs = m_clock();
        reorder(*connection);
    }
}

void ConnectionLimits::bodyStarted(QTcpSocket *socket)
{
    if (Connection *connection = find(socket)) {
        connection->headStartedMs = -1;
        connection->inBody = true;
        reorder(*connection);
    }
}

void ConnectionLimits::requestWhole(QTcpSocket *socket)
{
    if (Connection *connection = find(socket)) {
        connection->headStartedMs = -1;
        connection->inBody = false;
        reorder(*connection);
    }
}

bool ConnectionLimits::requestTaken(QTcpSocket *socket, qint64 unansweredBytes)
{
    Connection *connection = find(socket);
    if (!connection)
        return false;
    ++connection->answersDue;
    connection->unanswered = unansweredBytes;
    return recount(*connection);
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

bool ConnectionLimits::answered(QTcpSocket *socket)
{
    Connection *connection = find(socket);
    if (!connection)
        return false;
    connection->answersDue = std::max(0, connection->answersDue - 1);
    // A new answer's wait starts now; one behind answers already going out waits with them.
    if (!connection->outgoing)
        connection->takenMs = m_clock();
    connection->outgoing = true;
    wrote(*connection);
    return recount(*connection);
}

void ConnectionLimits::taken(QTcpSocket *socket)
{
    Connection *connection = find(socket);
    if (!connection)
        return;
    // The system took more of the answer: room was made for it.
    connection->takenMs = m_clock();
    wrote(*connection);
    if (!recount(*connection))
        return;
    if (connection->paused && socket->bytesToWrite() <= m_bounds.readAheadMark)
        resume(*connection);
}

void ConnectionLimits::resume(Connection &connection)
{
    connection.paused = false;
    // A request cut short while nothing was read is timed from now.
    const qint64 at = m_clock();
    if (connection.headStartedMs >= 0)
        connection.headStartedMs = at;
    connection.lastByteMs = at;
    reorder(connection);
    m_resume(connection.socket);
}

bool ConnectionLimits::recount(Connection &connection)
{
    const qint64 held = connection.socket->bytesToWrite() + connection.unanswered;
    m_heldTotal += held - connection.held;
    connection.held = held;
    reorder(connection);
    bool kept = true;
    while (m_heldTotal > m_bounds.maxHeldBytes && !m_holding.empty()) {
        const Connection *stalest = m_holding.begin()->connection;
        QTcpSocket *socket = stalest->socket;
        kept = kept && stalest != &connection;
        forget(socket);
        close(socket);
    }
    return kept;
}

qint64 ConnectionLimits::unsentBytes(QTcpSocket *socket)
{
    int queued = 0;
    if (socket->socketDescriptor() < 0 || ::ioctl(int(socket->socketDescriptor()), SIOCOUTQ, &queued) != 0)
        queued = 0;
    return socket->bytesToWrite() + queued;
}

void ConnectionLimits::look(Connection &connection, qint64 at)
{
    connection.written = false;
    if (!connection.outgoing)
        return;
    // Any byte the client took since the last look counts, not only a new write to the system. It
    // counts from that look: it may have been taken at any time since (what the system passes on
    // to the client's buffer just after a write is no sign that the client is reading).
    const qint64 unsent = unsentBytes(connection.socket);
    if (unsent < connection.unsent)
        connection.takenMs = std::max(connection.takenMs, connection.lookedMs);
    connection.unsent = unsent;
    connection.lookedMs = at;
    connection.outgoing = unsent > 0;
}

void ConnectionLimits::wrote(Connection &connection)
{
    connection.unsent = unsentBytes(connection.socket);
    connection.lookedMs = m_clock();
    connection.written = true;
}

qint64 ConnectionLimits::quietSince(const Connection &connection)
{
    return connection.outgoing ? connection.takenMs : std::max(connection.lastByteMs, connection.takenMs);
}

ConnectionLimits::Order *ConnectionLimits::roomOrderOf(const Connection &connection)
{
    if (connection.answersDue > 0)
        return nullptr;
    if (connection.outgoing)
        return &m_answering;
    if (connection.headStartedMs >= 0 || connection.inBody)
        return &m_requests;
    // Whole requests that Qt's reader has still to take are being answered.
    return connection.unanswered > 0 ? nullptr : &m_idle;
}

void ConnectionLimits::reorder(Connection &connection)
{
    const qint64 since = quietSince(connection);
    Order *room = roomOrderOf(connection);
    stand(connection.room, room, {since, 0, connection.serial, &connection});
    stand(connection.unlooked, connection.written && room == &m_answering ? &m_written : nullptr,
          {connection.lookedMs, 0, connection.serial, &connection});
    stand(connection.holding, connection.held > 0 ? &m_holding : nullptr,
          {since, -connection.held, connection.serial, &connection});
}

void ConnectionLimits::stand(Standing &standing, Order *order, const Place &place)
{
    if (standing.order == order && order && standing.at->since == place.since && standing.at->tie == place.tie)
        return;
    if (standing.order)
        standing.order->erase(standing.at);
    standing.order = order;
    if (order)
        standing.at = order->insert(place).first;
}

// A pass over every connection, with a look at each answer going out: it runs on a timer, at most
// every quarter of the shortest timeout (once a second with the usual ones), never for a connection.
void ConnectionLimits::sweep()
{
    const qint64 at = m_clock();
    QList<QTcpSocket *> late;
    for (auto &[socket, connection] : m_connections) {
        look(connection, at);
        reorder(connection);
        // A held-back connection's request waits for the backend, not for its client.
        const bool headLate = connection.headStartedMs >= 0 && !connection.paused
            && at - connection.headStartedMs > m_bounds.headTimeoutMs;
        const bool bodyLate = connection.inBody && !connection.paused
            && at - connection.lastByteMs > m_bounds.headTimeoutMs;
        const bool unread = connection.outgoing && at - connection.takenMs > m_bounds.sendTimeoutMs;
        const bool idle = !connection.outgoing && connection.headStartedMs < 0 && !connection.inBody
            && connection.answersDue == 0 && connection.unanswered == 0
            && at - quietSince(connection) > m_bounds.idleTimeoutMs;
        if (headLate || bodyLate || unread || idle)
            late.append(socket);
    }
    for (QTcpSocket *socket : std::as_const(late)) {
        forget(socket);
        close(socket);
    }
}
