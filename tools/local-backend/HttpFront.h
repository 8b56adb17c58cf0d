#pragma once
// Qt's HTTP server with every request handed to one function, together with its connection:
// the backend needs the connection to hold an answer back or to drop it.
//
// Qt's server reads a whole request into memory before anyone sees it, so the front looks at each
// request's head as its bytes arrive, before the server reads them: a body longer than the
// request's limit, a head that does not end, or a head that Qt's reader could read otherwise than
// the front (and so find another body length; a method or name with any byte but ASCII token
// characters is one) is refused at once. What the client sends after a refusal is read and dropped
// as it comes, even when Qt's reader had taken the start of the head. How many connections there
// are, what they hold and for how long is bounded by ConnectionLimits.
#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>

#include <functional>

class ConnectionLimits;

class HttpFront : public QAbstractHttpServer
{
public:
    using Handler = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;
    // The most bytes the body of a request may have, by its method and target as sent.
    using BodyLimit = std::function<qint64(const QByteArray &method, const QByteArray &target)>;
    // Told of each request the front refused (method and target empty when its head never ended).
    using Refused = std::function<void(const QByteArray &method, const QByteArray &target, int httpStatus)>;

    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    // Qt's reader drops every field of a head with more.
    static constexpr int kMaxHeadFields = 100;
    // A connection that has sent this much is closed with the answer to the request that passed
    // it: a client opens a new one, and no connection grows without end.
    static constexpr qint64 kConnectionBytesBeforeClose = 32 * 1024 * 1024;
    // Whatever the front made of the heads, a connection sending more than this is refused: it
    // is more than one request over the bound above can take.
    static constexpr qint64 kMaxConnectionBytes = 64 * 1024 * 1024;
    HttpFront(Handler handler, BodyLimit bodyLimit, Refused refused, QObject *parent = nullptr);

    // Listens on the address (0: a free port) with the body limits applied; the port, 0 on failure.
    quint16 listenGuarded(const QHostAddress &address, quint16 port);

    // How many connections are held, how much they hold and for how long (tests shrink the bounds).
    ConnectionLimits &limits() { return *m_limits; }

    static QHttpServerResponder responderFor(const QHttpServerRequest &request, QTcpSocket *socket)
    {
        return makeResponder(request, socket);
    }
    // Writes a whole answer on the request's connection; one that has sent its share is closed
    // after it, and the answer says so.
    static void writeAnswer(QHttpServerResponder &responder, QTcpSocket *socket, int httpStatus,
                            const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
    BodyLimit m_bodyLimit;
    Refused m_refused;
    ConnectionLimits *m_limits;
};
