#include "platform/net/WebSocketClient.h"

#include "platform/foundation/Loopback.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>

namespace platform {

namespace {
constexpr int kReleaseGraceMs = 5000;
} // namespace

WebSocketClient::WebSocketClient(const QUrl &url, const Headers &headers, QObject *parent)
    : QObject(parent), m_url(url), m_headers(headers),
      m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
{
    m_socket->setMaxAllowedIncomingMessageSize(quint64(kMaxMessageBytes));
    m_socket->setMaxAllowedIncomingFrameSize(quint64(kMaxFrameBytes));
    connect(m_socket, &QWebSocket::connected, this, [this] {
        if (m_ended)
            return;
        m_state = Open;
        report([this](WebSocketDelegate *d) { d->webSocketDidOpen(this); });
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        if (m_ended)
            return;
        report([this, text](WebSocketDelegate *d) { d->didReceiveMessageWithString(this, text); });
    });
    connect(m_socket, &QWebSocket::pong, this, [this](quint64, const QByteArray &data) {
        report([this, data](WebSocketDelegate *d) { d->didReceivePong(this, data); });
    });
    // Closing state means a closing handshake began (either side): its end is a clean close.
    connect(m_socket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ClosingState && m_state == Open)
            m_state = Closing;
    });
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                if (m_state != Closing)
                    finishWithError(m_socket->errorString());
            });
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        if (m_state == Closing)
            finishWithClose();
        else
            finishWithError(QStringLiteral("The connection was lost before a closing handshake."));
    });
}

WebSocketClient::~WebSocketClient()
{
    // The socket says goodbye as it goes; nothing of that reaches a delegate any more.
    m_socket->disconnect(this);
    delete m_socket;
}

void WebSocketClient::setDelegate(WebSocketDelegate *delegate)
{
    m_delegate = delegate;
}

WebSocketDelegate *WebSocketClient::delegate() const
{
    return m_delegate.get();
}

bool WebSocketClient::isAllowedURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("wss") || (scheme == QLatin1String("ws") && isLoopbackHost(url.host()));
}

void WebSocketClient::open()
{
    if (m_started)
        return;
    m_started = true;
    if (!isAllowedURL(m_url)) {
        finishWithError(QStringLiteral("Refusing to open %1: off the loopback host a WebSocket must use wss.")
                            .arg(m_url.toString(QUrl::RemoveUserInfo)));
        return;
    }
    QNetworkRequest request(m_url);
    for (const auto &[name, value] : m_headers)
        request.setRawHeader(name, value);
    m_socket->open(request);
}

void WebSocketClient::close()
{
    if (m_ended || m_state == Closing)
        return;
    if (m_state == Connecting) {
        // Nothing was open yet: end quietly, so a later failure cannot report a stopped client.
        m_ended = true;
        m_state = Closed;
        m_socket->abort();
        return;
    }
    m_state = Closing;
    m_socket->close(QWebSocketProtocol::CloseCodeNormal);
}

void WebSocketClient::closeAndRelease()
{
    setDelegate(nullptr);
    close();
    if (m_ended) {
        deleteLater();
        return;
    }
    m_releaseWhenEnded = true;
    QTimer::singleShot(kReleaseGraceMs, this, &QObject::deleteLater);
}

bool WebSocketClient::sendString(const QString &text)
{
    if (m_state != Open)
        return false;
    m_socket->sendTextMessage(text);
    return true;
}

void WebSocketClient::finishWithError(const QString &error)
{
    if (m_ended)
        return;
    m_ended = true;
    m_state = Closed;
    if (m_releaseWhenEnded)
        deleteLater();
    report([this, error](WebSocketDelegate *d) { d->didFailWithError(this, error); });
}

void WebSocketClient::finishWithClose()
{
    if (m_ended)
        return;
    // The socket closes by itself on a message or frame past the limits ("too much data") and on
    // what it takes for a protocol error (Qt 6.4 counts the newer server codes 1012 "restart" and
    // 1013 "try again later" as one). The channel did not end on purpose: it is a failure, like a
    // dropped connection.
    const int code = m_socket->closeCode();
    if (code == QWebSocketProtocol::CloseCodeTooMuchData || code == QWebSocketProtocol::CloseCodeProtocolError) {
        finishWithError(QStringLiteral("The channel broke (%1): %2").arg(code).arg(m_socket->closeReason()));
        return;
    }
    m_ended = true;
    m_state = Closed;
    if (m_releaseWhenEnded)
        deleteLater();
    const QString reason = m_socket->closeReason();
    report([this, code, reason](WebSocketDelegate *d) { d->didCloseWithCode(this, code, reason, true); });
}

template<typename Report> void WebSocketClient::report(Report report)
{
    // Looked up at delivery, so a delegate cleared meanwhile hears nothing.
    QMetaObject::invokeMethod(this, [this, report] {
        if (WebSocketDelegate *d = delegate())
            report(d);
    }, Qt::QueuedConnection);
}

} // namespace platform
