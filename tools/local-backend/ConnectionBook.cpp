#include "ConnectionBook.h"

ConnectionRequest ConnectionBook::addRequest(const QString &from, const QString &to,
                                             int connectionType)
{
    m_requests.append(ConnectionRequest{++m_lastRequestId, from, to, connectionType,
                                        QDateTime::currentDateTimeUtc()});
    return m_requests.last();
}

const ConnectionRequest *ConnectionBook::request(qint64 id) const
{
    for (const ConnectionRequest &request : m_requests) {
        if (request.id == id)
            return &request;
    }
    return nullptr;
}

const ConnectionRequest *ConnectionBook::pendingRequest(const QString &from, const QString &to) const
{
    for (const ConnectionRequest &request : m_requests) {
        if (request.fromCustomerId == from && request.toCustomerId == to)
            return &request;
    }
    return nullptr;
}

bool ConnectionBook::hasPendingRequestBetween(const QString &a, const QString &b) const
{
    return pendingRequest(a, b) || pendingRequest(b, a);
}

std::optional<ConnectionRequest> ConnectionBook::takeRequest(qint64 id)
{
    for (qsizetype i = 0; i < m_requests.size(); ++i) {
        if (m_requests.at(i).id == id)
            return m_requests.takeAt(i);
    }
    return std::nullopt;
}

Connection ConnectionBook::share(const QString &from, const QString &to, int connectionType)
{
    for (Connection &connection : m_connections) {
        if (connection.fromCustomerId == from && connection.toCustomerId == to) {
            connection.connectionType |= connectionType;
            return connection;
        }
    }
    m_connections.append(
        Connection{++m_lastConnectionId, from, to, connectionType, QDateTime::currentDateTimeUtc()});
    return m_connections.last();
}

int ConnectionBook::sharedType(const QString &from, const QString &to) const
{
    for (const Connection &connection : m_connections) {
        if (connection.fromCustomerId == from && connection.toCustomerId == to)
            return connection.connectionType;
    }
    return CardType::None;
}

void ConnectionBook::clear()
{
    m_connections.clear();
    m_requests.clear();
}
