#pragma once
// The stand-in for the phone's notification permission and remote-push service. A desktop has no
// push service: authorisation is granted at once, a registration is answered with a device token
// made for this run, and deliverRemoteNotification() hands a notification to the application as
// the platform would (a push bridge or a test calls it).
#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace platform {

class UserNotificationCenterDelegate
{
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // A notification arriving while the application is in front; answer the presentation options.
    virtual int willPresentNotification(const QVariantMap &userInfo) = 0;
    // The person opened a notification.
    virtual void didReceiveNotificationResponse(const QVariantMap &userInfo) = 0;
};

class UserNotificationCenter : public QObject
{
    Q_OBJECT
public:
    enum AuthorizationOption { Badge = 1, Sound = 2, Alert = 4 };

    static UserNotificationCenter &current();

    void setDelegate(UserNotificationCenterDelegate *delegate) { m_delegate = delegate; }
    UserNotificationCenterDelegate *delegate() const { return m_delegate; }

    // The completion runs on a worker thread, as on the phone: hand anything that touches the
    // application back to the main thread.
    void requestAuthorizationWithOptions(int options,
                                         std::function<void(bool granted, const QString &error)> completion);

    // Called on the main thread by the application once it may receive pushes; the device token
    // reaches the application delegate on the main run loop.
    void registerForRemoteNotifications();
    int registrationCount() const { return m_registrations; }
    int authorizationRequestCount() const { return m_authorizationRequests; }
    QByteArray deviceToken() const { return m_deviceToken; }

    // A remote notification arrives: the delegate is asked how to present it, then the
    // application delegate receives its user info.
    void deliverRemoteNotification(const QVariantMap &userInfo);

    // Schedules a local notification for the given moment; at that moment it is presented as a
    // remote one would be. The completion tells whether it was accepted.
    void addLocalNotification(const QString &identifier, const QString &title, const QString &body, int badge,
                              const QDateTime &fireDate, const std::function<void(const QString &error)> &completion);
    QStringList pendingLocalNotifications() const { return m_pendingLocal; }

    void resetForTesting();

private:
    UserNotificationCenter() = default;
    UserNotificationCenterDelegate *m_delegate = nullptr;
    QByteArray m_deviceToken;
    int m_registrations = 0;
    int m_authorizationRequests = 0;
    QStringList m_pendingLocal;
};

} // namespace platform
