#pragma once
// Qt's HTTP server with every request handed to one function, together with its connection:
// the backend needs the connection to hold an answer back or to drop it.
//
// Qt's server reads a whole request into memory before anyone sees it, so the front looks at each
// request's head as its bytes arrive, before the server reads them: a body longer than the
// request's limit, or a head that does not end, is refused at once and read no further.
#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerResponder>

#include <functional>

class HttpFront : public QAbstractHttpServer
{
public:
    using Handler = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;
    // The most bytes the body of a request may have, by its method and target as sent.
    using BodyLimit = std::function<qint64(const QByteArray &method, const QByteArray &target)>;
    // Told of each request the front refused (method and target empty when its head never ended).
    using Refused = std::function<void(const QByteArray &method, const QByteArray &target, int httpStatus)>;

    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

    HttpFront(Handler handler, BodyLimit bodyLimit, Refused refused, QObject *parent = nullptr);

    // Listens on the address (0: a free port) with the body limits applied; the port, 0 on failure.
    quint16 listenGuarded(const QHostAddress &address, quint16 port);

    static QHttpServerResponder responderFor(const QHttpServerRequest &request, QTcpSocket *socket)
    {
        return makeResponder(request, socket);
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
    BodyLimit m_bodyLimit;
    Refused m_refused;
};
