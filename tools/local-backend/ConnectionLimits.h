#pragma once
// What the HTTP front's connections may hold, and for how long, however many there are and however
// they read:
// - how many: at most maxConnections (below the open-files limit). A new one past it takes the place
//   of a connection with nothing in flight (the longest idle), else of one whose request has gone
//   longest without a byte or whose client has stopped taking its answer; one whose request is being
//   answered, or whose client is taking its answer, is never closed for it. When none may go, the
//   new connection is closed at once. The connections are kept ordered by what making room may take
//   and since when, so the choice costs about the same however many there are;
// - reading: a connection's next request is not read while its earlier answers wait unread above a
//   small mark, so a client that sends far ahead holds about one answer; reading goes on as the
//   client reads;
// - what they hold together: unread answers and requests not yet answered, over all connections,
//   have one bound; past it the connection whose client has gone longest without taking a byte goes;
// - how long: a head not whole within headTimeoutMs of its start, a body with no byte for as long,
//   answers of which the client takes nothing for sendTimeoutMs, and a connection with nothing in
//   flight for idleTimeoutMs close the connection.
#include "SteadyClock.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <set>
#include <tuple>
#include <unordered_map>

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
        int idleTimeoutMs = 60 * 1000;
        // A client that has taken no byte of its answer for this long is no longer taking it, as far
        // as making room goes (the send timeout still gives it its full time otherwise).
        int stalledAfterMs = 2 * 1000;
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
    // `failed` (if any) is told of each failed accept.
    template<typename Server> static void retryAcceptsLater(Server *server, std::function<void()> failed = {})
    {
        QObject::connect(server, &Server::acceptError, server, [server, failed] {
            if (failed)
                failed();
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
    // What the limits read as now (tests set their own and move it on).
    void setClock(steadyclock::Clock clock) { m_clock = std::move(clock); }

    // Before a new connection is taken: makes room for it; false when none may be held.
    bool makeRoom();
    void add(QTcpSocket *socket);
    qsizetype connectionCount() const { return qsizetype(m_connections.size()); }
    // Unread answers and unanswered request bytes of all connections (as last seen).
    qint64 heldBytes() const { return m_heldTotal; }
    // Accepts that failed for want of a descriptor, since the start.
    qint64 failedAccepts() const { return m_failedAccepts; }
    void acceptFailed() { ++m_failedAccepts; }

    // From the connection's guard, as its bytes arrive. Those that can pass a bound return false when
    // the connection was let go for it: the caller then leaves it alone.
    bool received(QTcpSocket *socket, qint64 unansweredBytes);
    void headStarted(QTcpSocket *socket);
    void bodyStarted(QTcpSocket *socket);
    void requestWhole(QTcpSocket *socket);
    bool requestTaken(QTcpSocket *socket, qint64 unansweredBytes);
    // Between requests, before Qt's reader looks at the connection: false while the connection's
    // answers wait unread above the mark; the caller then holds its bytes back from that reader
    // until told to resume.
    bool mayRead(QTcpSocket *socket);
    // After an answer was queued on the connection.
    bool answered(QTcpSocket *socket);

    // Looks at every connection and closes those past a time bound. A timer does it often enough
    // that a bound is at most a quarter late; tests that move their clock call it themselves.
    void sweep();

    // Making room looks at what clients took only for answers written since they were last looked
    // at and for the connections it is about to choose from, at most this many times each for one
    // new connection; the sweep looks at the rest.
    static constexpr int kLooksPerRoom = 16;

private:
    struct Connection;
    // A connection's place in an order: since when, then (for the bytes bound) the most held first,
    // then the oldest connection first.
    struct Place
    {
        qint64 since = 0;
        qint64 tie = 0;
        quint64 serial = 0;
        Connection *connection = nullptr;
        bool operator<(const Place &other) const
        {
            return std::tie(since, tie, serial) < std::tie(other.since, other.tie, other.serial);
        }
    };
    using Order = std::set<Place>;
    // Where a connection stands in one order, if anywhere.
    struct Standing
    {
        Order *order = nullptr;
        Order::iterator at;
    };

    struct Connection
    {
        QTcpSocket *socket = nullptr;
        qint64 lastByteMs = 0;      // the client's last byte sent (its connecting, before any)
        qint64 takenMs = 0;         // the client's last byte of an answer taken, or an answer's start
        qint64 headStartedMs = -1;  // a head under way since then
        bool inBody = false;        // a body under way
        int answersDue = 0;         // requests the server took and has not answered
        bool outgoing = false;      // answer bytes not yet taken by the client (as last seen)
        qint64 unsent = 0;          // of them, at the last write or look
        qint64 lookedMs = 0;        // when that was
        qint64 unanswered = 0;
        qint64 held = 0; // counted in m_heldTotal
        bool paused = false;
        bool written = false; // answer bytes went to the system since the last look
        quint64 serial = 0;   // in the order of adding
        Standing room;        // in m_idle, m_requests or m_answering, or none (it may not go)
        Standing unlooked;    // in m_written while written and in m_answering
        Standing holding;     // in m_holding while it holds bytes
    };

    Connection *find(QTcpSocket *socket);
    void forget(QTcpSocket *socket);
    void taken(QTcpSocket *socket); // answer bytes went out
    // Answer bytes the client has not taken: those in the socket and those the system still holds.
    static qint64 unsentBytes(QTcpSocket *socket);
    // Looks at what the client has taken of its answers since the last look.
    void look(Connection &connection, qint64 at);
    // What the client has not taken after a write, for the next look to compare with.
    void wrote(Connection &connection);
    // Since when the client has moved nothing: for an answer going out, took nothing of it.
    static qint64 quietSince(const Connection &connection);
    // The order making room takes the connection from, as it stands now; none when it may not go.
    Order *roomOrderOf(const Connection &connection);
    // Puts the connection where it now stands in the orders. After every change of what it is doing.
    void reorder(Connection &connection);
    static void stand(Standing &standing, Order *order, const Place &place);
    // The connection to close for a new one, if any may go.
    Connection *chooseRoom(qint64 at);
    void resume(Connection &connection);
    // Counts what the connection holds now; past the bound, closes the connection whose client has
    // gone longest without taking a byte. False when that was this one.
    bool recount(Connection &connection);
    static void close(QTcpSocket *socket);

    std::function<void(QTcpSocket *)> m_resume;
    Bounds m_bounds;
    steadyclock::Clock m_clock = steadyclock::milliseconds;
    QTimer m_sweep;
    // A record's address holds while it is kept: a closed connection is forgotten, never moved.
    std::unordered_map<QTcpSocket *, Connection> m_connections;
    quint64 m_added = 0;
    // What making room may take, each by since when the client moved nothing: first connections
    // with nothing in flight, then requests under way and answers going out (those whose client
    // took nothing for stalledAfterMs); never the others, which are in no order.
    Order m_idle;
    Order m_requests;
    Order m_answering;
    // Of m_answering, those written to since the last look, the longest ago first: their clients
    // may have taken them whole since, and so be idle.
    Order m_written;
    // Connections holding bytes, the one longest without a move first (of those alike, who holds most).
    Order m_holding;
    qint64 m_heldTotal = 0;
    qint64 m_failedAccepts = 0;
};
