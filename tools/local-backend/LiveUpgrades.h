#pragma once
// The live channel's door: takes connections on 127.0.0.1 and has the WebSocket server upgrade them.
// An upgrade under way holds a descriptor as an open channel and a channel being let go do, so the
// three together are bounded by the channel's share. At the share, a channel being let go is closed at
// once to make room for a newcomer (the one let go longest ago), else the upgrade under way that has
// waited longest; an open channel never is. When every place is an open channel, the newcomer is still
// upgraded, one past the share, so that it hears why the channel refuses it (the next newcomer takes
// its place). An upgrade that is not whole within the handshake time limit is closed.
#include <QList>
#include <QObject>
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

    // What the system buffers of a channel's messages: enough for loopback and a phone's link alike;
    // messages past it wait in the socket, where the channel's limits see them.
    static constexpr int kSendBufferBytes = 256 * 1024;

    // What the channel tells of the upgraded connections it has.
    struct Channels
    {
        std::function<qsizetype()> open;    // those it holds
        std::function<qsizetype()> closing; // those it let go whose descriptors are not closed yet
        // Closes at once the one it let go longest ago; false when none is being let go.
        std::function<bool()> abortClosing;
    };
    explicit LiveUpgrades(Channels channels, QObject *parent = nullptr);

    // Listens on 127.0.0.1 only; 0 picks a free port.
    bool listen(quint16 port);
    void close();
    quint16 port() const;
    QString errorString() const { return m_error; }

    // The channel's share: open channels, channels being let go and upgrades under way together.
    void setMaxConnections(int connections) { m_maxConnections = connections; }
    int maxConnections() const { return m_maxConnections; }

signals:
    // A whole upgrade: the socket is the receiver's. `connection` is the one it reads and writes
    // through (none if it could not be told).
    void upgraded(QWebSocket *socket, QTcpSocket *connection);

private:
    void acceptConnections();
    void takeUpgraded();
    void forget(QTcpSocket *socket);

    // Closes channels being let go, then upgrades under way, the one waiting longest first, until the
    // share has room or none is left.
    void makeRoom();

    Channels m_channels;
    QTcpServer *m_listener;
    QWebSocketServer *m_server;
    QList<QTcpSocket *> m_underWay; // sockets whose upgrade is not whole yet, the oldest first
    int m_maxConnections;
    QString m_error;
};
