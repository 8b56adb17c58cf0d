#pragma once
// Qt's HTTP server with every request handed to one function, together with its connection:
// the backend needs the connection to hold an answer back or to drop it.
#include <QAbstractHttpServer>
#include <QHttpServerResponder>

#include <functional>

class HttpFront : public QAbstractHttpServer
{
public:
    using Handler = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;

    explicit HttpFront(Handler handler, QObject *parent = nullptr);

    static QHttpServerResponder responderFor(const QHttpServerRequest &request, QTcpSocket *socket)
    {
        return makeResponder(request, socket);
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};
