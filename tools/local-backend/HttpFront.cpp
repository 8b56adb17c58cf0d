#include "HttpFront.h"

#include "BackendReply.h"
#include "ConnectionLimits.h"

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// After a refusal the rest of what the client sends is thrown away for this long, so that closing
// on unread bytes does not reset the connection before the client has read the refusal.
constexpr int kDrainMs = 2000;
// What a held-back connection's socket takes from the system ahead of Qt's reader.
constexpr qint64 kHeldBackReadBuffer = 64 * 1024;
// What the system buffers of a connection's answers: enough for loopback and a phone's link alike;
// answers past it wait in the socket, where the connection's limits see them.
constexpr int kSendBufferBytes = 256 * 1024;

// The token characters a method or header name is made of: ASCII letters, digits and these marks,
// whatever the locale, and nothing else (no NUL, which Qt's reader refuses in a name).
constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";

bool isTokenChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
        || kTokenMarks.find(c) != std::string_view::npos;
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Where a head ends: just past the first line feed followed by an empty line (LF or CR LF), as
// Qt's reader ends it; -1 while it has not ended. Looks from `from` on.
qsizetype headEnd(const QByteArray &bytes, qsizetype from)
{
    for (qsizetype at = bytes.indexOf('\n', from); at >= 0; at = bytes.indexOf('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes.at(at + 1) == '\n')
            return at + 2;
        if (at + 2 < bytes.size() && bytes.at(at + 1) == '\r' && bytes.at(at + 2) == '\n')
            return at + 3;
    }
    return -1;
}

QByteArrayView withoutCarriageReturn(QByteArrayView line)
{
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// Follows one connection's byte stream, request by request: a head, then as many body bytes as it
// declares. Looks at the bytes the server has not read yet, before and after the server's turn, and
// tells the connection's limits where each request starts and ends.
class RequestGuard : public QObject
{
public:
    RequestGuard(QTcpSocket *socket, const HttpFront::BodyLimit &limit, const HttpFront::Refused &refused,
                 ConnectionLimits &limits)
        : QObject(socket), m_socket(socket), m_limit(limit), m_onRefusal(refused), m_limits(limits)
    {
    }

    static RequestGuard *of(QTcpSocket *socket)
    {
        // The guard is no Q_OBJECT, so qobject_cast (and findChild) would take any child for it.
        for (QObject *child : socket->children()) {
            if (auto *guard = dynamic_cast<RequestGuard *>(child))
                return guard;
        }
        return nullptr;
    }

    // Before the server's own reader: judges the bytes that arrived since the last turn.
    void beforeServer()
    {
        if (m_refused) {
            m_socket->skip(m_socket->bytesAvailable());
            return;
        }
        if (m_heldBack) {
            // Everything before the read position was judged: what is available is new.
            const qint64 fresh = m_socket->bytesAvailable();
            judgeFresh(fresh, fresh);
            if (!m_refused)
                m_socket->skip(fresh);
            return;
        }
        const qint64 available = m_socket->bytesAvailable();
        const qint64 fresh = available - m_leftUnread;
        if (fresh > 0)
            judgeFresh(available, fresh);
        // Only between requests: one that Qt's reader has begun (in its read transaction) is read whole.
        if (!m_refused && !m_socket->isTransactionStarted() && !m_limits.mayRead(m_socket))
            holdBack();
    }

    // The connection's answers were taken: what arrived meanwhile is read now, as if it had just come.
    void resume()
    {
        if (!m_heldBack || m_refused)
            return;
        m_heldBack = false;
        m_socket->rollbackTransaction();
        m_socket->setReadBufferSize(0);
        m_leftUnread = m_socket->bytesAvailable();
        if (m_leftUnread > 0)
            QMetaObject::invokeMethod(m_socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
    }

    // After the server's reader: what it left is not new at the next turn.
    void afterServer() { m_leftUnread = m_refused ? 0 : m_socket->bytesAvailable(); }

    // The connection has sent its share: the answer now due closes it.
    bool closesWithAnswer() const { return m_closing; }

    void answered() { m_limits.answered(m_socket); }

    // The server took the oldest request whose head passed: its bytes are no longer waiting, and
    // its answer is due. False when the connection's limits have let it go.
    bool requestTaken()
    {
        if (!m_requestEnds.empty()) {
            m_taken = m_requestEnds.front();
            m_requestEnds.pop_front();
        }
        return m_limits.requestTaken(m_socket, m_received - m_taken);
    }

private:
    // Qt's reader reads what follows the read position, within a read transaction it starts only
    // when none is open: a transaction of the guard's own, read to the end, leaves it nothing until
    // the guard rolls it back. The socket meanwhile takes no more than a little from the system, so
    // the client's sending stops there.
    void holdBack()
    {
        m_heldBack = true;
        m_socket->startTransaction();
        m_socket->skip(m_socket->bytesAvailable());
        m_socket->setReadBufferSize(kHeldBackReadBuffer);
    }

    void judgeFresh(qint64 available, qint64 fresh)
    {
        m_received += fresh;
        if (m_received > HttpFront::kMaxConnectionBytes) {
            refuse(413, "Payload Too Large", QStringLiteral("This connection has sent too much: open a new one"));
            return;
        }
        // Past a bound the limits close the connection: nothing more of it is judged.
        if (!m_limits.received(m_socket, m_received - m_taken))
            return;
        // Body bytes of the request under way need no look.
        const qint64 body = std::min(fresh, m_bodyLeft);
        takeBody(body);
        fresh -= body;
        if (fresh == 0)
            return;
        const QByteArray bytes = m_socket->peek(available).last(fresh);
        qsizetype at = 0;
        while (at < bytes.size() && !m_refused) {
            if (m_bodyLeft > 0) {
                const qsizetype take = qsizetype(std::min<qint64>(m_bodyLeft, bytes.size() - at));
                takeBody(take);
                at += take;
                continue;
            }
            at += takeHead(bytes, at);
        }
    }

    void takeBody(qint64 bytes)
    {
        if (bytes <= 0)
            return;
        m_bodyLeft -= bytes;
        if (m_bodyLeft == 0)
            m_limits.requestWhole(m_socket);
    }

    // Adds head bytes from `bytes` at `from`; judges the head once it is whole. The bytes used.
    qsizetype takeHead(const QByteArray &bytes, qsizetype from)
    {
        const qsizetype oldSize = m_head.size();
        if (oldSize == 0)
            m_limits.headStarted(m_socket);
        // No more than a head may have is held, whatever arrives at once.
        const qsizetype room = HttpFront::kMaxHeadBytes + 3 - oldSize;
        m_head.append(bytes.constData() + from, std::min(bytes.size() - from, room));
        const qsizetype end = headEnd(m_head, std::max<qsizetype>(0, oldSize - 2));
        if (end < 0) {
            if (m_head.size() > HttpFront::kMaxHeadBytes)
                refuse(431, "Request Header Fields Too Large", QStringLiteral("The request head is too large"));
            return bytes.size() - from;
        }
        const QByteArray head = m_head.left(end);
        m_head.clear();
        m_consumed += end;
        if (head.size() > HttpFront::kMaxHeadBytes)
            refuse(431, "Request Header Fields Too Large", QStringLiteral("The request head is too large"));
        else
            judge(head);
        return end - oldSize;
    }

    // Takes the head only when Qt's reader cannot read it otherwise: every line a field with a
    // token name, no folded line, no more fields than it keeps, one plain length.
    void judge(const QByteArray &head)
    {
        // The last line ends where the empty line starts.
        const QByteArray text = head.left(head.lastIndexOf('\n', head.size() - 2));
        const QList<QByteArray> lines = text.split('\n');
        const QList<QByteArray> requestLine = withoutCarriageReturn(lines.first()).toByteArray().split(' ');
        if (requestLine.size() != 3 || !isToken(requestLine.at(0)) || requestLine.at(1).isEmpty()
            || !requestLine.at(2).startsWith("HTTP/1.") || requestLine.at(2).size() != 8) {
            refuse(400, "Bad Request", QStringLiteral("The request line is not valid"));
            return;
        }
        m_method = requestLine.at(0).left(16);
        m_target = requestLine.at(1);
        if (lines.size() - 1 > HttpFront::kMaxHeadFields) {
            refuse(431, "Request Header Fields Too Large", QStringLiteral("The request has too many header fields"));
            return;
        }
        std::optional<qint64> length;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArrayView line = withoutCarriageReturn(lines.at(i));
            const qsizetype colon = line.indexOf(':');
            // A folded line starts with white space, which no token has.
            if (colon < 0 || !isToken(line.first(colon))) {
                refuse(400, "Bad Request", QStringLiteral("A request header line is not valid"));
                return;
            }
            const QByteArray name = line.first(colon).toByteArray().toLower();
            const QByteArrayView value = line.sliced(colon + 1).trimmed();
            if (name == "transfer-encoding")
                chunked = true;
            if (name == "content-length") {
                const bool digits = !value.isEmpty() && value.size() <= 18
                    && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
                if (length || !digits) {
                    refuse(400, "Bad Request", QStringLiteral("The request's Content-Length is not valid"));
                    return;
                }
                length = value.toLongLong();
            }
        }
        if (chunked) {
            // A body of unknown length cannot be held to a limit before it is read, and beside a
            // length it leaves the body's end to whoever reads it.
            if (length)
                refuse(400, "Bad Request", QStringLiteral("A request has either Transfer-Encoding or Content-Length"));
            else
                refuse(411, "Length Required", QStringLiteral("A request body needs a Content-Length"));
            return;
        }
        const qint64 limit = m_limit(m_method, m_target);
        if (length.value_or(0) > limit) {
            refuse(413, "Payload Too Large",
                   QStringLiteral("The request is too large: at most %1 KB may be sent here").arg(limit / 1024));
            return;
        }
        m_bodyLeft = length.value_or(0);
        m_consumed += m_bodyLeft;
        m_requestEnds.push_back(m_consumed);
        if (m_consumed > HttpFront::kConnectionBytesBeforeClose)
            m_closing = true;
        m_method.clear();
        m_target.clear();
        if (m_bodyLeft == 0)
            m_limits.requestWhole(m_socket);
        else
            m_limits.bodyStarted(m_socket);
    }

    // Answers with the refusal and closes: the server never sees the request, and what the
    // client still sends is thrown away unread until it stops or the drain time is over.
    void refuse(int httpStatus, const char *reason, const QString &message)
    {
        m_refused = true;
        m_head.clear();
        m_head.squeeze();
        if (m_onRefusal)
            m_onRefusal(m_method, m_target, httpStatus);
        QObject::disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        // Qt's reader keeps a partial head's bytes in an open read transaction, in which skipped
        // bytes are kept too: it never reads again, so its transaction ends here.
        if (m_socket->isTransactionStarted())
            m_socket->rollbackTransaction();
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { m_socket->skip(m_socket->bytesAvailable()); });
        m_socket->skip(m_socket->bytesAvailable());

        const QByteArray body = BackendReply::failure(BackendCode::PayloadTooLarge, message, httpStatus).toJson();
        m_socket->write("HTTP/1.1 " + QByteArray::number(httpStatus) + ' ' + reason
                        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\nConnection: close\r\n\r\n" + body);
        const auto endWriting = [socket = QPointer<QTcpSocket>(m_socket)] {
            if (socket && socket->bytesToWrite() == 0 && socket->socketDescriptor() >= 0)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        };
        connect(m_socket, &QTcpSocket::bytesWritten, this, endWriting);
        m_socket->flush();
        endWriting();
        QTimer::singleShot(kDrainMs, m_socket, [socket = m_socket] { socket->abort(); });
    }

    QTcpSocket *m_socket;
    HttpFront::BodyLimit m_limit;
    HttpFront::Refused m_onRefusal;
    ConnectionLimits &m_limits;
    QByteArray m_method, m_target; // of the head being judged
    QByteArray m_head;      // the head so far of the next request
    qint64 m_bodyLeft = 0;  // body bytes of the request under way still to come
    qint64 m_leftUnread = 0; // bytes the server left unread at its last turn
    qint64 m_received = 0;  // every byte the connection has sent
    qint64 m_consumed = 0;  // the bytes of the requests taken, up to the end of the last one's body
    std::deque<qint64> m_requestEnds; // where each request that passed and the server has not taken ends
    qint64 m_taken = 0;     // the end of the last request the server took
    bool m_closing = false;
    bool m_refused = false;
    bool m_heldBack = false; // the next request waits in the guard's read transaction
};

// Hands the server sockets whose bytes the guard sees first, within the connections' limits.
class GuardedTcpServer : public QTcpServer
{
public:
    GuardedTcpServer(const HttpFront::BodyLimit &limit, const HttpFront::Refused &refused, ConnectionLimits &limits,
                     QObject *parent)
        : QTcpServer(parent), m_limit(limit), m_refused(refused), m_limits(limits)
    {
        ConnectionLimits::retryAcceptsLater<QTcpServer>(this, [&limits] { limits.acceptFailed(); });
    }

    // Once the HTTP server has taken the new sockets (it connects its reader then), the guard's
    // second look goes after that reader.
    void afterServerTookSockets()
    {
        for (const auto &[socket, guard] : std::exchange(m_fresh, {})) {
            if (socket && guard)
                connect(socket, &QTcpSocket::readyRead, guard, &RequestGuard::afterServer);
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_limits.makeRoom()) {
            ::close(int(descriptor));
            return;
        }
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBufferBytes);
        m_limits.add(socket);
        auto *guard = new RequestGuard(socket, m_limit, m_refused, m_limits);
        connect(socket, &QTcpSocket::readyRead, guard, &RequestGuard::beforeServer);
        m_fresh.append({socket, guard});
        addPendingConnection(socket);
    }

private:
    HttpFront::BodyLimit m_limit;
    HttpFront::Refused m_refused;
    ConnectionLimits &m_limits;
    QList<std::pair<QPointer<QTcpSocket>, QPointer<RequestGuard>>> m_fresh;
};

} // namespace

HttpFront::HttpFront(Handler handler, BodyLimit bodyLimit, Refused refused, QObject *parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler)), m_bodyLimit(std::move(bodyLimit)),
      m_refused(std::move(refused)),
      m_limits(new ConnectionLimits(
          [](QTcpSocket *socket) {
              if (RequestGuard *guard = RequestGuard::of(socket))
                  guard->resume();
          },
          this))
{
    ConnectionLimits::Bounds bounds;
    bounds.maxConnections = ConnectionLimits::httpConnectionsFor(ConnectionLimits::openFilesLimit());
    m_limits->setBounds(bounds);
}

quint16 HttpFront::listenGuarded(const QHostAddress &address, quint16 port)
{
    auto *server = new GuardedTcpServer(m_bodyLimit, m_refused, *m_limits, this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    connect(server, &QTcpServer::newConnection, server, &GuardedTcpServer::afterServerTookSockets);
    return server->serverPort();
}

bool HttpFront::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RequestGuard *guard = RequestGuard::of(socket);
    if (guard && !guard->requestTaken())
        return true; // closed past a bound: it gets no answer
    m_handler(request, socket);
    return true;
}

void HttpFront::writeAnswer(QHttpServerResponder &responder, QTcpSocket *socket, int httpStatus,
                            const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    RequestGuard *guard = RequestGuard::of(socket);
    const bool closing = guard && guard->closesWithAnswer();
    responder.writeStatusLine(QHttpServerResponder::StatusCode(httpStatus));
    for (const auto &header : headers)
        responder.writeHeader(header.first, header.second);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    if (closing)
        responder.writeHeader("Connection", "close");
    responder.writeBody(body);
    // Counted even when it is the last: the answer is held until it is taken.
    if (guard)
        guard->answered();
    if (closing)
        socket->disconnectFromHost();
}

void HttpFront::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Never reached: handleRequest takes every request.
}
