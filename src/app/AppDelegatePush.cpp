// The application delegate's push notifications: registration, the device token, and the
// in-app banner shown for a notification that arrives after a live-channel message.
#include "app/AppDelegate.h"

#include "app/AlertNotification.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Window.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLabel>
#include <QCoreApplication>
#include <QMetaObject>

using namespace platform;

namespace {
// The same three options are asked for in the authorization request and returned from
// willPresentNotification, so a notification that arrives while the app is in front is shown with
// a badge, a sound and an alert.
constexpr int kPresentationOptions = UserNotificationCenter::Badge | UserNotificationCenter::Sound
                                     | UserNotificationCenter::Alert;

// Logs the payload under the label, made only when the log is on.
void logUserInfo(const QString &label, const QVariantMap &userInfo)
{
    DebugLog::log([&] { return label.arg(DebugLog::describe(QJsonObject::fromVariantMap(userInfo))); });
}
} // namespace

void AppDelegate::registerForRemoteNotificationsMethod()
{
    // The delegate is set before authorization is asked for, so willPresentNotification and
    // didReceiveNotificationResponse reach this object from the first notification on.
    UserNotificationCenter::current().setDelegate(this);
    // The guarded pointer lets the queued registration be skipped when the delegate is gone before
    // the answer comes.
    QPointer<AppDelegate> self(this);
    UserNotificationCenter::current().requestAuthorizationWithOptions(
        kPresentationOptions, [self](bool, const QString &error) {
            // The granted flag is not looked at: only a non-empty error stops the registration.
            if (!error.isEmpty())
                return;
            // The answer comes off the main thread; the registration belongs on it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [self] { if (self) UserNotificationCenter::current().registerForRemoteNotifications(); },
                Qt::QueuedConnection);
        });
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(Application *, const QByteArray &token)
{
    // The token is an identifier of this device: kept, never logged.
    DEVIDE_ID = QString::fromLatin1(token.toHex());
    // The hex text has two characters per token byte, so a 32-byte token becomes 64 characters; it
    // replaces the default DEVIDE_ID and is kept in the user defaults under "devToken".
    UserDefaults::standard().setString(DEVIDE_ID, QStringLiteral("devToken"));
}

void AppDelegate::didRegisterUserNotificationSettings(Application *application)
{
    // The badge is cleared before registering, as it is on a failed registration below.
    application->setApplicationIconBadgeNumber(0);
    UserNotificationCenter::current().registerForRemoteNotifications();
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(Application *application, const QString &error)
{
    application->setApplicationIconBadgeNumber(0);
    DebugLog::log(QStringLiteral("My token error : %1").arg(error));
}

void AppDelegate::didReceiveRemoteNotification(Application *application, const QVariantMap &userInfo)
{
    // A banner only after a live-channel message has arrived since the last one.
    if (!local_notifications)
        return;
    // local_notifications is set by each live-channel message and cleared here, so at most one
    // banner follows each run of channel messages; pushes in between are dropped before they are
    // even logged.
    local_notifications = false;
    logUserInfo(QStringLiteral("Notification : %1"), userInfo);
    application->setApplicationIconBadgeNumber(0);
    notificationAlertMessageView_AddMethod(userInfo);
}

int AppDelegate::willPresentNotification(const QVariantMap &userInfo)
{
    logUserInfo(QStringLiteral("User Info = %1"), userInfo);
    return kPresentationOptions;
}

void AppDelegate::didReceiveNotificationResponse(const QVariantMap &userInfo)
{
    logUserInfo(QStringLiteral("User Info 2 = %1"), userInfo);
}

void AppDelegate::notificationAlertMessageView_AddMethod(const QVariantMap &userInfo)
{
    const QJsonObject info = QJsonObject::fromVariantMap(userInfo);
    // A "socket_connected" payload gets no banner.
    if (info.value(QLatin1String("key")).toString() == QLatin1String("socket_connected"))
        return;

    auto *banner = new AlertNotification;
    // Only the newest banner is tracked; an older banner still on screen is left to its own timer.
    notificationAlertView = banner;
    const int width = Window::mainScreenBounds().width();
    banner->setGeometry(0, 0, width, AlertNotification::kHeight);

    const QJsonValue name = info.value(QLatin1String("customer_name"));
    banner->title_lbl->setText(name.isUndefined() || name.isNull() ? QStringLiteral("New Message") : describe(name));

    // "message" is itself the JSON text of an object with the message and an image link.
    QString messageText = QStringLiteral("New Message");
    QString imageLink;
    // A missing or non-string "message" gives empty text, which does not parse as an object, so
    // the banner keeps "New Message" and shows no image.
    const QJsonDocument inner = QJsonDocument::fromJson(info.value(QLatin1String("message")).toString().toUtf8());
    if (inner.isObject()) {
        const QJsonValue text = inner.object().value(QLatin1String("message"));
        if (!text.isUndefined() && !text.isNull() && !describe(text).isEmpty())
            messageText = describe(text);
        const QJsonValue link = inner.object().value(QLatin1String("img_link"));
        if (!link.isUndefined())
            imageLink = describe(link);
    }
    banner->message_lbl->setText(messageText);
    window()->addSubview(banner);
    // "No" also means no image; the message label then takes the image's room, starting at x 65
    // and 80 points narrower than the background view.
    if (!imageLink.isEmpty() && imageLink != QLatin1String("No")) {
        banner->msg_imag->setShowActivityIndicatorView(true);
        banner->msg_imag->setImageWithURL(QUrl(imageLink));
    } else {
        banner->message_lbl->setGeometry(65, 27, banner->bg_View->width() - 80, 24);
        banner->msg_imag->hide();
    }
    // The timer holds a guarded pointer, so a banner deleted earlier is not touched; by default it
    // is removed after 5 seconds.
    QPointer<AlertNotification> shown(banner);
    dispatchAfter(m_bannerSeconds, this, [this, shown] {
        if (shown)
            hiddenNotification_ViewMethod(shown);
    });
}

void AppDelegate::setBannerTimingForTesting(double bannerSeconds)
{
    m_bannerSeconds = bannerSeconds;
}

void AppDelegate::hiddenNotification_ViewMethod(AlertNotification *banner)
{
    banner->hide();
    // deleteLater lets the banner finish handling its current event before it is freed.
    banner->deleteLater();
}

void AppDelegate::LocalNotifiction()
{
    const QDateTime now = QDateTime::currentDateTime();
    DebugLog::log(QStringLiteral("NSDate:%1").arg(now.toString(Qt::ISODate)));
    // The badge goes one above the current number, so 2 becomes 3.
    const int badge = Application::shared().applicationIconBadgeNumber() + 1;
    UserNotificationCenter::current().addLocalNotification(
        QStringLiteral("ten"), QStringLiteral("Notification!"), QStringLiteral("This is local notification message!"),
        badge, now, [](const QString &error) {
            DebugLog::log(error.isEmpty() ? QStringLiteral("Local Notification succeeded")
                                          : QStringLiteral("Local Notification failed"));
        });
}
