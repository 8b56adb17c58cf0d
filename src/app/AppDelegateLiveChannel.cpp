// The application delegate's live channel: one WebSocket to the backend while the user is
// discoverable, the sign-on, the 3-second position poll, the messages the screens send, and the
// dispatch of what the backend pushes.
#include "app/AppDelegate.h"

#include "core/net/BackendSettings.h"
#include "core/net/QmRemoveNull.h"
#include "core/net/RetryTags.h"
#include "core/net/TokenRefresh.h"
#include "core/store/StoreManager.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Foundation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QWebSocketProtocol>
#include <QSet>

using namespace platform;

namespace {
const QString kUserDetails = QStringLiteral("userDetails");
// Close codes that Qt names no constant for.
constexpr int kCloseServiceRestart = 1012;
constexpr int kCloseTryAgainLater = 1013;
// The most time a burst of channel messages takes before the window has its turn again.
constexpr qint64 kSliceNs = 50 * 1000 * 1000;

// A message as the user info of a notification. Its lists and objects go in as they are: a list
// of thousands of people turned value by value into variants, and back by the observer, would
// take longer than the rest of the message's handling together.
QVariantMap userInfoOf(const QJsonObject &message)
{
    QVariantMap info;
    for (auto it = message.begin(); it != message.end(); ++it) {
        const QJsonValue value = it.value();
        info.insert(it.key(), value.isObject()  ? QVariant::fromValue(value.toObject())
                              : value.isArray() ? QVariant::fromValue(value.toArray())
                                                : value.toVariant());
    }
    return info;
}
} // namespace

void AppDelegate::setLiveChannelTimingForTesting(double pollSeconds, double reconnectSeconds)
{
    m_pollSeconds = pollSeconds;
    m_reconnectSeconds = reconnectSeconds;
}

// --- Opening and closing -------------------------------------------------------------------

void AppDelegate::dropClient(QPointer<WebSocketClient> &client)
{
    if (client) {
        client->setDelegate(nullptr);
        client->deleteLater();
    }
    client = nullptr;
}

void AppDelegate::connectWebSocket()
{
    // The upgrade carries the access token: while a stored session's tokens are still on their way
    // from the keyring, the channel opens when they come (and not at all without them).
    StoreManager *store = StoreManager::shared();
    if (store->tokensLoading()) {
        if (!std::exchange(m_openWhenTokensLoaded, true))
            store->whenTokensLoaded(this, [this] {
                if (std::exchange(m_openWhenTokensLoaded, false) && StoreManager::shared()->hasSessionTokens())
                    connectWebSocket();
            });
        return;
    }
    if (webSocketServer)
        webSocketServer->setDelegate(nullptr);
    webSocketServer = nullptr;
    dropClient(newWebSocket);
    // The upgrade carries the access token, so the backend can tie the channel to the user.
    const WebSocketClient::Headers headers{
        {QByteArrayLiteral("authentication"), StoreManager::shared()->global_auth_key.toUtf8()}};
    newWebSocket = new WebSocketClient(BackendSettings::webSocketUrl(), headers, this);
    newWebSocket->setDelegate(this);
    newWebSocket->open();
}

void AppDelegate::stopSocket()
{
    // The clients are let go as they close: nothing they still report (a failure already queued,
    // the close that follows) can open, schedule or send anything any more.
    for (QPointer<WebSocketClient> *client : {&newWebSocket, &webSocketServer}) {
        if (*client)
            (*client)->closeAndRelease();
        *client = nullptr;
    }
    isSocketConnected = false;
    m_openWhenTokensLoaded = false;
    // Messages of the closed channel still waiting for their turn are not handled any more.
    m_incoming.clear();
    delete socketConnectTimer.data();
    m_channelRefreshPending = false;
    m_channelRefreshUsed = false;
    // A reconnect scheduled by an earlier failure must not reopen a channel the user has closed.
    for (const QPointer<QTimer> &reconnect : std::as_const(m_scheduledReconnects))
        delete reconnect.data();
    m_scheduledReconnects.clear();
    DebugLog::log(QStringLiteral("Socket Stopped"));
}

void AppDelegate::webSocketDidOpen(WebSocketClient *socket)
{
    DebugLog::log(QStringLiteral("Websocket Connected"));
    isSocketConnected = true;
    webSocketServer = socket;
    connectToPort();
}

void AppDelegate::didFailWithError(WebSocketClient *socket, const QString &error)
{
    Q_UNUSED(socket)
    Q_UNUSED(error)
    isSocketConnected = false;
    webSocketServer = nullptr;
    scheduleReconnect();
}

void AppDelegate::scheduleReconnect()
{
    auto *reconnect = new QTimer(this);
    reconnect->setSingleShot(true);
    connect(reconnect, &QTimer::timeout, this, [this, reconnect] {
        m_scheduledReconnects.removeAll(reconnect);
        reconnect->deleteLater();
        connectWebSocket();
    });
    m_scheduledReconnects.append(reconnect);
    reconnect->start(static_cast<int>(m_reconnectSeconds * 1000.0));
}

void AppDelegate::didCloseWithCode(WebSocketClient *socket, int code, const QString &reason, bool wasClean)
{
    Q_UNUSED(reason) Q_UNUSED(wasClean)
    isSocketConnected = false;
    webSocketServer = socket;
    switch (code) {
    case QWebSocketProtocol::CloseCodePolicyViolated:
        // The backend closes a channel whose access token it does not take (run out, or from an
        // earlier session) as a policy violation. The token is refreshed as for any request.
        if (socket == newWebSocket)
            refreshTokenForChannel();
        break;
    case QWebSocketProtocol::CloseCodeGoingAway:
    case QWebSocketProtocol::CloseCodeBadOperation: // the server met an internal error
    case kCloseServiceRestart:
    case kCloseTryAgainLater:
        // A passing condition on the server's side: try again as after a failure.
        scheduleReconnect();
        break;
    default:
        // A normal close (or one the channel cannot mend): it stays closed, and the screen says so.
        liveChannelEnded();
    }
}

void AppDelegate::liveChannelEnded()
{
    DebugLog::log(QStringLiteral("Socket closed for good"));
    NotificationCenter::defaultCenter().postNotification(kLiveChannelEnded);
}

void AppDelegate::refreshTokenForChannel()
{
    if (m_channelRefreshPending)
        return;
    if (m_channelRefreshUsed) {
        // Refused again with a fresh token: another refresh would not mend it.
        DebugLog::log(QStringLiteral("Socket refused"));
        liveChannelEnded();
        return;
    }
    m_channelRefreshPending = true;
    m_channelRefreshUsed = true;
    TokenRefresh::whenEnded(this, RetryTags::LiveChannel,
                            [this](const QString &ending) { channelTokenRefreshEnded(ending); });
    StoreManager::shared()->AuthenticationRefreshAPIAndType(RetryTags::LiveChannel);
}

// New tokens open the channel again, unless the user has closed it meanwhile. A refused refresh
// ends the session through "TokenExpired", as it does for every request; a refresh that got
// nowhere leaves the channel closed, and the screen is told.
void AppDelegate::channelTokenRefreshEnded(const QString &notification)
{
    const bool waiting = m_channelRefreshPending;
    m_channelRefreshPending = false;
    if (!waiting)
        return;
    if (notification == TokenNotifications::UpdateToken)
        connectWebSocket();
    else if (notification == TokenNotifications::TokenRefreshFailed)
        liveChannelEnded();
}

void AppDelegate::didReceivePong(WebSocketClient *socket, const QByteArray &data)
{
    Q_UNUSED(socket) Q_UNUSED(data)
    DebugLog::log(QStringLiteral("WebSocket received pong"));
}

// --- Outgoing messages ---------------------------------------------------------------------

std::optional<QJsonValue> AppDelegate::readCustomerId()
{
    // One read of the user record per message; the id keeps the type the record gives it.
    UserDefaults &defaults = UserDefaults::standard();
    const QJsonValue id = defaults.hasObjectForKey(kUserDetails)
                              ? defaults.dictionaryForKey(kUserDetails).value(QLatin1String("customer_id"))
                              : QJsonValue(QJsonValue::Undefined);
    if (id.isUndefined() || id.isNull()) {
        str_user_id = QString();
        return std::nullopt;
    }
    str_user_id = describe(id);
    return id;
}

bool AppDelegate::sendDataToSocket(const QJsonObject &message)
{
    if (!webSocketServer)
        return false;
    return webSocketServer->sendString(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

bool AppDelegate::connectToPort()
{
    const auto id = readCustomerId();
    return id && sendDataToSocket({{"case_value", "1"}, {"customer_id", *id}});
}

std::optional<QJsonObject> AppDelegate::positionMessage()
{
    const auto id = readCustomerId();
    if (!id || str_latitude.isEmpty() || str_longitude.isEmpty())
        return std::nullopt;
    return QJsonObject{{"customer_id", *id}, {"lat", str_latitude}, {"lng", str_longitude}};
}

bool AppDelegate::UpdateUserLocationSocket()
{
    std::optional<QJsonObject> message = positionMessage();
    if (!message)
        return false;
    message->insert(QStringLiteral("case_value"), QStringLiteral("2"));
    return sendDataToSocket(*message);
}

// Each tick reads the user record once and sends the position and the poll with the same id.
void AppDelegate::GetNotificationsConnect()
{
    std::optional<QJsonObject> message = positionMessage();
    if (!message)
        return; // no customer id or no position yet: neither "2" nor "3"
    message->insert(QStringLiteral("case_value"), QStringLiteral("2"));
    if (!sendDataToSocket(*message))
        return;
    message->insert(QStringLiteral("case_value"), QStringLiteral("3"));
    sendDataToSocket(*message);
}

bool AppDelegate::ShareContactsToBusinessOrFriendly()
{
    const auto id = readCustomerId();
    if (!id)
        return false;
    return sendDataToSocket({{"case_value", "4"},
                             {"from_customer_id", *id},
                             {"to_customer_id", str_to_customer_id},
                             {"connection_type", str_card_type}});
}

bool AppDelegate::AcceptRejectSendSocketRequestType(const QString &type, const QString &requestId)
{
    const auto id = readCustomerId();
    if (!id)
        return false;
    const QString caseValue = type == QLatin1String("1")   ? QStringLiteral("5")
                              : type == QLatin1String("2") ? QStringLiteral("6")
                                                           : QStringLiteral("7");
    return sendDataToSocket({{"case_value", caseValue}, {"customer_id", *id}, {"request_id", requestId}});
}

QList<QJsonObject> AppDelegate::groupsWithDuplicatesRemoved(const QList<QJsonObject> &groups) const
{
    QList<QJsonObject> kept;
    QSet<QString> seen;
    for (const QJsonObject &group : groups) {
        const QString dateTime = describe(group.value(QLatin1String("date_time")));
        if (seen.contains(dateTime))
            continue;
        seen.insert(dateTime);
        kept.append(group);
    }
    return kept;
}

// --- Incoming messages ---------------------------------------------------------------------

void AppDelegate::startPollTimer()
{
    delete timeChatSchedule.data();
    timeChatSchedule = new QTimer(this);
    connect(timeChatSchedule, &QTimer::timeout, this, [this] { GetNotificationsConnect(); });
    timeChatSchedule->start(static_cast<int>(m_pollSeconds * 1000.0));
}

void AppDelegate::showResponseToast(const QJsonObject &message)
{
    const QJsonValue text = message.value(QLatin1String("response")).toObject().value(QLatin1String("message"));
    Toast::show(window(), text.isUndefined() || text.isNull() ? QString() : describe(text), 0.1);
}

void AppDelegate::mergeNewRequest(const QJsonObject &message)
{
    const QJsonValue data = message.value(QLatin1String("response")).toObject().value(QLatin1String("data"));
    if (!data.isObject())
        return; // nothing to store, so nothing new to show
    const QJsonObject request = QmRemoveNull::sharedInstance().filterNullsDictionary(data.toObject(), true);
    const QString id = describe(request.value(QLatin1String("id")));
    QList<QJsonObject> &requests = StoreManager::shared()->global_requests_list;
    requests.removeIf([&](const QJsonObject &entry) { return describe(entry.value(QLatin1String("id"))) == id; });
    requests.append(request);

    bool overlayShown = false;
    for (QWidget *child : window()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        overlayShown = overlayShown || tagOf(child) == kRequestOverlayTag;
    if (!overlayShown && req_pop_vc)
        window()->addSubview(req_pop_vc->view());

    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UpdateNewRequests"), QVariant(),
                                                         userInfoOf(message));
}

void AppDelegate::didReceiveMessageWithString(WebSocketClient *socket, const QString &text)
{
    local_notifications = true;
    webSocketServer = socket;
    handleInTurn(text);
}

// The backend may push thousands of messages at once (a crowd nearby, a flood of requests), which
// arrive in one go. Each is handled in its turn: while the messages handled since the window last
// had its turn took less than a slice, at once; after that they wait, in order, for the next slice.
void AppDelegate::handleInTurn(const QString &text)
{
    if (!m_incoming.isEmpty() || m_sliceSpentNs >= kSliceNs) {
        m_incoming.enqueue(text);
        postIncomingSlice();
        return;
    }
    handleTimed(text);
}

void AppDelegate::handleTimed(const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    handleMessage(text);
    m_sliceSpentNs += clock.nsecsElapsed();
    // The slice ends once the window has had its turn: a call posted now runs only after it.
    if (!m_sliceEndPosted) {
        m_sliceEndPosted = true;
        QMetaObject::invokeMethod(this, [this] {
            m_sliceEndPosted = false;
            m_sliceSpentNs = 0;
        }, Qt::QueuedConnection);
    }
}

void AppDelegate::handleIncomingSlice()
{
    m_incomingSlicePosted = false;
    m_sliceSpentNs = 0;
    while (!m_incoming.isEmpty() && m_sliceSpentNs < kSliceNs)
        handleTimed(m_incoming.dequeue());
    if (!m_incoming.isEmpty())
        postIncomingSlice();
}

void AppDelegate::postIncomingSlice()
{
    if (std::exchange(m_incomingSlicePosted, true))
        return;
    QMetaObject::invokeMethod(this, [this] { handleIncomingSlice(); }, Qt::QueuedConnection);
}

void AppDelegate::handleMessage(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    json = error.error != QJsonParseError::NoError ? QJsonValue(QJsonValue::Undefined)
           : document.isObject()                   ? QJsonValue(document.object())
                                                   : QJsonValue(document.array());
    DebugLog::log([this] { return QStringLiteral("Socket Json is : %1").arg(DebugLog::describe(json)); });
    if (!json.isObject() || !UserDefaults::standard().hasObjectForKey(kUserDetails))
        return;

    const QJsonObject message = json.toObject();
    const QString key = message.value(QLatin1String("key")).toString();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (key == QLatin1String("socket_connected")) {
        m_channelRefreshUsed = false;
        startPollTimer();
    } else if (key == QLatin1String("new_request")) {
        mergeNewRequest(message);
    } else if (key == QLatin1String("request_accepted") || key == QLatin1String("accept_request")
               || key == QLatin1String("reject_request") || key == QLatin1String("accept_send_request")) {
        showResponseToast(message);
    } else if (key == QLatin1String("request_accepted_send")) {
        const QJsonObject data = message.value(QLatin1String("response")).toObject().value(QLatin1String("data")).toObject();
        center.postNotification(QStringLiteral("ContactSave"), QVariant(),
                                QmRemoveNull::sharedInstance().filterNullsDictionary(data, true).toVariantMap());
        showResponseToast(message);
    } else {
        center.postNotification(QStringLiteral("NotificationData"), QVariant(), userInfoOf(message));
    }
}
