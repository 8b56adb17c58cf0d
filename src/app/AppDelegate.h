#pragma once
// The application delegate: start-up, the session restore, the window's shared pieces (the
// incoming-request overlay, the side-menu toggle), the own position as text and the hand-over
// flags that screens share.
#include "platform/ui/Application.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/net/WebSocketClient.h"

#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace platform {
class PersistentContainer;
class ViewController;
class Window;
} // namespace platform

class AlertNotification;

class AppDelegate : public platform::ApplicationDelegate,
                    public platform::WebSocketDelegate,
                    public platform::UserNotificationCenterDelegate
{
    Q_OBJECT
public:
    // The incoming-request overlay's view carries this tag; the live channel lays it over the
    // window only while no direct subview has it.
    static constexpr int kRequestOverlayTag = 99999;
    // The side menu's view carries this tag in the window: the menu toggle and the screens that
    // cover the menu find it by this.
    static constexpr int kSliderMenuTag = 5676;
    // Posted when the live channel has closed and will not open again by itself (the backend
    // closed it normally, or its refused token could not be renewed); no object, no user info.
    static inline const QString kLiveChannelEnded = QStringLiteral("LiveChannelEnded");

    AppDelegate();
    ~AppDelegate() override;

    // The running application's delegate, as screens reach it through the platform.
    static AppDelegate *shared();

    bool didFinishLaunchingWithOptions(platform::Application *application, const QVariantMap &options) override;
    void UpdateUserDetailsOnLogin(const QJsonObject &record);
    void applicationWillResignActive(platform::Application *) override {}
    void applicationDidEnterBackground(platform::Application *) override {}
    void applicationWillEnterForeground(platform::Application *) override {}
    void applicationDidBecomeActive(platform::Application *) override {}
    void applicationWillTerminate(platform::Application *application) override;
    int supportedInterfaceOrientationsForWindow(platform::Application *application, platform::Window *window) override;
    bool openURL(platform::Application *application, const QUrl &url, const QString &sourceApplication,
                 const QVariant &annotation) override;

    platform::PersistentContainer *persistentContainer();
    void saveContext();
    void locationNotification();
    void menuButton();
    void registerForRemoteNotificationsMethod();

    platform::Window *window() const;

    // The live channel (WebSocket): open, stop, and the messages the screens send on it. A send
    // answers whether the message went out on an open channel.
    void connectWebSocket();
    void stopSocket();
    bool ShareContactsToBusinessOrFriendly();
    bool AcceptRejectSendSocketRequestType(const QString &type, const QString &requestId);
    bool connectToPort();
    bool UpdateUserLocationSocket();
    void GetNotificationsConnect();
    bool sendDataToSocket(const QJsonObject &message);
    QList<QJsonObject> groupsWithDuplicatesRemoved(const QList<QJsonObject> &groups) const;

    void webSocketDidOpen(platform::WebSocketClient *socket) override;
    void didFailWithError(platform::WebSocketClient *socket, const QString &error) override;
    void didReceiveMessageWithString(platform::WebSocketClient *socket, const QString &text) override;
    void didCloseWithCode(platform::WebSocketClient *socket, int code, const QString &reason, bool wasClean) override;
    void didReceivePong(platform::WebSocketClient *socket, const QByteArray &data) override;

    // Push notifications and the in-app banner.
    void didRegisterForRemoteNotificationsWithDeviceToken(platform::Application *application, const QByteArray &token) override;
    void didFailToRegisterForRemoteNotificationsWithError(platform::Application *application, const QString &error) override;
    void didRegisterUserNotificationSettings(platform::Application *application) override;
    void didReceiveRemoteNotification(platform::Application *application, const QVariantMap &userInfo) override;
    int willPresentNotification(const QVariantMap &userInfo) override;
    void didReceiveNotificationResponse(const QVariantMap &userInfo) override;
    void notificationAlertMessageView_AddMethod(const QVariantMap &userInfo);
    void hiddenNotification_ViewMethod(AlertNotification *banner);
    void LocalNotifiction();

    // Tests shorten the channel's timers.
    void setLiveChannelTimingForTesting(double pollSeconds, double reconnectSeconds);
    // Tests shorten how long an in-app banner stays.
    void setBannerTimingForTesting(double bannerSeconds);

    // Properties.
    QPointer<platform::ViewController> req_pop_vc;
    bool sliderHide = true;
    bool isSocketConnected = false;
    bool SameScreenNotification = false;
    bool RotateScreen = false;
    QString DEVIDE_ID = QStringLiteral("1234567890");
    QString str_latitude = QStringLiteral("");
    QString str_longitude = QStringLiteral("");
    QString str_to_customer_id = QStringLiteral("");
    QString str_card_type = QStringLiteral("");
    QString str_verify_or_not = QStringLiteral("0");
    QString str_user_id;
    QPointer<platform::WebSocketClient> webSocketServer;
    QPointer<QTimer> socketConnectTimer;

private:
    // Reads the user record's customer id into str_user_id; none when there is no record or id.
    std::optional<QJsonValue> readCustomerId();
    // The customer id and the position texts that "2" and "3" carry; none without both.
    std::optional<QJsonObject> positionMessage();
    void startPollTimer();
    // A burst of channel messages is handled in slices: each message once its turn comes, the
    // window going on between the slices.
    void handleInTurn(const QString &text);
    void handleTimed(const QString &text);
    void handleIncomingSlice();
    void postIncomingSlice();
    void handleMessage(const QString &text);
    void mergeNewRequest(const QJsonObject &message);
    void showResponseToast(const QJsonObject &message);
    void dropClient(QPointer<platform::WebSocketClient> &client);
    void scheduleReconnect();
    void liveChannelEnded();
    void refreshTokenForChannel();
    void channelTokenRefreshEnded(const QString &notification);

    // Instance fields without accessors.
    bool local_notifications = false;
    QJsonValue json;
    QPointer<AlertNotification> notificationAlertView;
    QPointer<QTimer> timeChatSchedule;
    QPointer<platform::WebSocketClient> newWebSocket;
    QVariantMap dict_Notification;
    QString str_last_group, str_last_offers, str_last_req;

    // Channel messages waiting for their turn, and the time messages took since the window last
    // had its turn.
    QQueue<QString> m_incoming;
    bool m_incomingSlicePosted = false;
    qint64 m_sliceSpentNs = 0;
    bool m_sliceEndPosted = false;

    double m_pollSeconds = 3.0;
    double m_reconnectSeconds = 10.0;
    double m_bannerSeconds = 5.0;
    QList<QPointer<QTimer>> m_scheduledReconnects;
    // A refresh for a refused channel is running; the channel opens again when it ends well.
    bool m_channelRefreshPending = false;
    // One refresh per sign-on: a channel refused again with a fresh token stays closed.
    bool m_channelRefreshUsed = false;
    // The channel was asked to open while the stored session's tokens were still loading.
    bool m_openWhenTokensLoaded = false;

    QMutex m_containerLock;
    std::unique_ptr<platform::PersistentContainer> m_persistentContainer;
};
