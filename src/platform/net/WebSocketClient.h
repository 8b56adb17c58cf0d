#pragma once
// The WebSocket client: open a URL (with extra headers on the upgrade request), send text, close,
// and report to a delegate on the main run loop.
//
// Every report is queued on the main run loop, never made from inside the socket's own code, so a
// delegate may drop the client in a callback; release it with deleteLater() all the same.
// A client reports at most one ending: didFailWithError (could not open, or the connection
// dropped without a closing handshake) or didCloseWithCode (closing handshake done, either side).
//
// A message or a frame larger than the limits below is never collected: the client closes and
// reports a failure, as for a dropped connection. So does a close the socket makes itself for a
// protocol error.
//
// Plain "ws:" is allowed only to the loopback host; anywhere else the open fails with an error,
// so nothing sent on the channel (tokens included) travels in the clear.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QWebSocket;

#include "platform/foundation/WeakDelegate.h"

namespace platform {

class WebSocketClient;

class WebSocketDelegate
{
public:
    virtual ~WebSocketDelegate() = default;
    virtual void webSocketDidOpen(WebSocketClient *socket) = 0;
    virtual void didFailWithError(WebSocketClient *socket, const QString &error) = 0;
    virtual void didReceiveMessageWithString(WebSocketClient *socket, const QString &text) = 0;
    virtual void didCloseWithCode(WebSocketClient *socket, int code, const QString &reason, bool wasClean) = 0;
    virtual void didReceivePong(WebSocketClient *socket, const QByteArray &data) { Q_UNUSED(socket) Q_UNUSED(data) }
};

class WebSocketClient : public QObject
{
    Q_OBJECT
public:
    enum ReadyState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };
    // Far above any message the backend sends.
    static constexpr qint64 kMaxMessageBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxFrameBytes = kMaxMessageBytes;

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    explicit WebSocketClient(const QUrl &url, const Headers &headers = {}, QObject *parent = nullptr);
    ~WebSocketClient() override;

    // Weak, as on the phone: a QObject delegate that goes away is dropped by itself; any other
    // delegate must be cleared before it goes.
    void setDelegate(WebSocketDelegate *delegate);
    WebSocketDelegate *delegate() const;

    QUrl url() const { return m_url; }
    ReadyState readyState() const { return m_state; }

    // Starts connecting; only once per client.
    void open();
    // Starts the closing handshake (code 1000); didCloseWithCode follows. Closing a client that
    // never opened ends it at once, without a report.
    void close();
    // Clears the delegate and closes; the client deletes itself once the close has ended (or a
    // few seconds later, should the peer never answer).
    void closeAndRelease();
    // Queues the text as one frame; false (and nothing sent) unless the client is open.
    bool sendString(const QString &text);

    // ws only on the loopback host, wss anywhere with a host.
    static bool isAllowedURL(const QUrl &url);

private:
    void finishWithError(const QString &error);
    void finishWithClose();
    template<typename Report> void report(Report report);

    QUrl m_url;
    Headers m_headers;
    QWebSocket *m_socket;
    ReadyState m_state = Connecting;
    bool m_started = false;
    bool m_ended = false;
    bool m_releaseWhenEnded = false;
    WeakDelegate<WebSocketDelegate> m_delegate;
};

} // namespace platform
