#include "LiveUpgrades.h"

#include "ConnectionLimits.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

LiveUpgrades::LiveUpgrades(Channels channels, QObject *parent)
    : QObject(parent),
      m_channels(std::move(channels)),
      m_listener(new QTcpServer(this)),
      m_server(new QWebSocketServer(QStringLiteral("Quorvantel local backend"), QWebSocketServer::NonSecureMode,
                                    this)),
      m_maxConnections(ConnectionLimits::liveConnectionsFor(ConnectionLimits::openFilesLimit()))
{
    connect(m_listener, &QTcpServer::newConnection, this, &LiveUpgrades::acceptConnections);
    ConnectionLimits::retryAcceptsLater(m_listener);
    connect(m_server, &QWebSocketServer::newConnection, this, &LiveUpgrades::takeUpgraded);
}

bool LiveUpgrades::listen(quint16 port)
{
    if (m_listener->isListening())
        return true;
    if (!m_listener->listen(QHostAddress::LocalHost, port)) {
        m_error = QStringLiteral("cannot listen for the live channel on 127.0.0.1:%1: %2")
                      .arg(port)
                      .arg(m_listener->errorString());
        return false;
    }
    return true;
}

void LiveUpgrades::close()
{
    m_listener->close();
}

quint16 LiveUpgrades::port() const
{
    return m_listener->isListening() ? m_listener->serverPort() : 0;
}

void LiveUpgrades::acceptConnections()
{
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        makeRoom();
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBufferBytes);
        // From here the WebSocket server owns the socket: it deletes it when it closes unupgraded.
        m_underWay.append(socket);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
        QTimer::singleShot(kHandshakeTimeoutMs, socket, [this, socket] {
            if (!m_underWay.contains(socket))
                return;
            forget(socket);
            socket->abort();
        });
        m_server->handleConnection(socket);
    }
}

void LiveUpgrades::makeRoom()
{
    while (m_underWay.size() + m_channels.open() + m_channels.closing() >= m_maxConnections) {
        // A channel let go loses only the end of its close; an upgrade under way, its start.
        if (m_channels.abortClosing())
            continue;
        // Every place an open channel: the newcomer alone is upgraded past the share, to hear why it
        // is refused; the next one takes its place.
        if (m_underWay.isEmpty())
            return;
        // At once: its descriptor is what the newcomer needs. The WebSocket server deletes it.
        QTcpSocket *oldest = m_underWay.constFirst();
        forget(oldest);
        oldest->abort();
    }
}

void LiveUpgrades::takeUpgraded()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        // The upgraded socket keeps its connection's peer, which no other open connection has.
        QTcpSocket *upgradedConnection = nullptr;
        for (QTcpSocket *connection : std::as_const(m_underWay)) {
            if (connection->peerPort() == socket->peerPort() && connection->peerAddress() == socket->peerAddress()) {
                upgradedConnection = connection;
                forget(connection);
                break;
            }
        }
        emit upgraded(socket, upgradedConnection);
    }
}

void LiveUpgrades::forget(QTcpSocket *socket)
{
    if (m_underWay.removeOne(socket))
        QObject::disconnect(socket, nullptr, this, nullptr);
}
