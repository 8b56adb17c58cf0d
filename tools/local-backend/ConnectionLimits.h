#pragma once
// What the HTTP front's connections may hold, and for how long, however many there are and however
// they read:
// - how many: at most maxConnections (below the open-files limit); a new one past it takes the
//   place of the connection that has gone longest without sending a whole request;
// - reading: a connection's next request is not read while its earlier answers wait unread above a
//   small mark, so a client that sends far ahead holds about one answer; reading goes on as the
//   client reads;
// - what they hold together: unread answers and requests not yet answered, over all connections,
//   have one bound; past it the connection that holds most is closed;
// - how long: a head that is not whole in headTimeoutMs, or waiting answers of which the client
//   takes nothing in sendTimeoutMs, close the connection.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <list>

class QTcpSocket;

class ConnectionLimits : public QObject
{
public:
    struct Bounds
    {
        int maxConnections = 1024;
        qint64 readAheadMark = 64 * 1024;
        qint64 maxHeldBytes = 256 * 1024 * 1024;
        int headTimeoutMs = 20 * 1000;
        int sendTimeoutMs = 60 * 1000;
    };
    // Descriptors kept for the backend's own files (database, log, pictures) and its listeners.
    static constexpr int kReservedFiles = 64;
    // The most HTTP connections held however high the open-files limit, so their memory has a bound.
    static constexpr int kMostConnections = 8192;
    // The HTTP front's share of the open files: three quarters of what the reserve leaves (the
    // live channel has the rest), and no more than kMostConnections.
    static int httpConnectionsFor(qint64 openFilesLimit);
    static int liveConnectionsFor(qint64 openFilesLimit);
    // A failed accept (no descriptor free) is tried again after this, never in a loop.
    static constexpr int kAcceptRetryMs = 100;
    // Has a listening server (a QTcpServer or QWebSocketServer) pause after a failed accept and
    // resume a little later: the pending connection stays readable, so trying again at once spins.
    template<typename Server> static void retryAcceptsLater(Server *server)
    {
        QObject::connect(server, &Server::acceptError, server, [server] {
            server->pauseAccepting();
            QTimer::singleShot(kAcceptRetryMs, server, &Server::resumeAccepting);
        });
    }

    // The soft open-files limit of this process.
    static qint64 openFilesLimit();
    // Raises the soft open-files limit to the hard one (once, at start); the limit then.
    static qint64 raiseOpenFilesLimit();

    // `resume` lets a held-back connection's reader go on.
    explicit ConnectionLimits(std::function<void(QTcpSocket *)> resume, QObject *parent = nullptr);

    void setBounds(const Bounds &bounds);
    const Bounds &bounds() const { return m_bounds; }

    // Before a new connection is taken: makes room for it; false when none may be held.
    bool makeRoom();
    void add(QTcpSocket *socket);
    qsizetype connectionCount() const { return m_connections.size(); }
    // Unread answers and unanswered request bytes of all connections (as last seen).
    qint64 heldBytes() const { return m_heldTotal; }

    // From the connection's guard, as its bytes arrive.
    void headStarted(QTcpSocket *socket);
    void requestWhole(QTcpSocket *socket);
    void setUnansweredBytes(QTcpSocket *socket, qint64 bytes);
    // Between requests, before Qt's reader looks at the connection: false while the connection's
    // answers wait unread above the mark; the caller then holds its bytes back from that reader
    // until told to resume.
    bool mayRead(QTcpSocket *socket);
    // After an answer was queued on the connection.
    void answered(QTcpSocket *socket);

private:
    struct Connection
    {
        QTcpSocket *socket = nullptr;
        qint64 headStartedMs = -1;     // a head under way since then
        qint64 waitingSinceMs = -1;    // answers waiting unread, with no byte taken, since then
        qint64 unsent = -1;            // answer bytes not yet taken by the client, at the last look
        qint64 unanswered = 0;
        qint64 held = 0; // counted in m_heldTotal
        bool paused = false;
    };
    using Order = std::list<Connection>; // by last whole request, oldest first

    qint64 now() const { return m_clock.elapsed(); }
    Connection *find(QTcpSocket *socket);
    void forget(QTcpSocket *socket);
    void taken(QTcpSocket *socket); // answer bytes went out
    // Answer bytes the client has not taken: those in the socket and those the system still holds.
    static qint64 unsentBytes(QTcpSocket *socket);
    void resume(Connection &connection);
    // Counts what the connection holds now; past the bound, closes the connection that holds most.
    void recount(Connection &connection);
    void sweep();
    static void close(QTcpSocket *socket);

    std::function<void(QTcpSocket *)> m_resume;
    Bounds m_bounds;
    QElapsedTimer m_clock;
    QTimer m_sweep;
    Order m_order;
    QHash<QTcpSocket *, Order::iterator> m_connections;
    qint64 m_heldTotal = 0;
};
