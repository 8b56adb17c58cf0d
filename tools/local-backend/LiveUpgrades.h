#pragma once
// The live channel's door: takes connections on 127.0.0.1 and has the WebSocket server upgrade them.
// An upgrade under way holds a descriptor as an open channel does, so the two together are bounded
// by the channel's share: a new connection past it is closed at once (while no upgrade is under
// way, one newcomer is still upgraded, so that it hears why the channel refuses it), and an upgrade
// that is not whole within the handshake time limit is closed.
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

class LiveUpgrades : public QObject
{
    Q_OBJECT

public:
    // A device's upgrade on loopback takes milliseconds.
    static constexpr int kHandshakeTimeoutMs = 3000;

    // `openChannels` counts the upgraded connections the channel holds.
    explicit LiveUpgrades(std::function<qsizetype()> openChannels, QObject *parent = nullptr);

    // Listens on 127.0.0.1 only; 0 picks a free port.
    bool listen(quint16 port);
    void close();
    quint16 port() const;
    QString errorString() const { return m_error; }

    // The channel's share: open channels and upgrades under way together.
    void setMaxConnections(int connections) { m_maxConnections = connections; }
    int maxConnections() const { return m_maxConnections; }

signals:
    // A whole upgrade: the socket is the receiver's.
    void upgraded(QWebSocket *socket);

private:
    void acceptConnections();
    void takeUpgraded();
    void forget(QTcpSocket *socket);

    std::function<qsizetype()> m_openChannels;
    QTcpServer *m_listener;
    QWebSocketServer *m_server;
    QSet<QTcpSocket *> m_underWay; // sockets whose upgrade is not whole yet
    int m_maxConnections;
    QString m_error;
};
