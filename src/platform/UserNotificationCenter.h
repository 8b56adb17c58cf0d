#pragma once
// The stand-in for the phone's notification permission and remote-push registration. A desktop
// has no push service: authorisation is granted at once, and a registration is recorded so that a
// push bridge (or a test) can deliver a device token and notifications to the delegate.
#include <QObject>
#include <QString>
#include <functional>

namespace platform {

class UserNotificationCenter : public QObject
{
    Q_OBJECT
public:
    enum AuthorizationOption { Badge = 1, Sound = 2, Alert = 4 };

    static UserNotificationCenter &current();

    // The completion runs on a worker thread, as on the phone: hand anything that touches the
    // application back to the main thread.
    void requestAuthorizationWithOptions(int options,
                                         std::function<void(bool granted, const QString &error)> completion);

    // Called on the main thread by the application once it may receive pushes.
    void registerForRemoteNotifications();
    int registrationCount() const { return m_registrations; }
    int authorizationRequestCount() const { return m_authorizationRequests; }
    void resetForTesting();

signals:
    void remoteNotificationsRegistered();

private:
    UserNotificationCenter() = default;
    int m_registrations = 0;
    int m_authorizationRequests = 0;
};

} // namespace platform
