/*
 * Keeps one process-wide center that counts authorisation requests and remote registrations.
 * Authorisation always reports granted, with an empty error, from a thread-pool task. Registration
 * emits its signal at once on the caller's thread.
 */
#include "platform/UserNotificationCenter.h"

#include <QRunnable>
#include <QThreadPool>

namespace platform {

UserNotificationCenter &UserNotificationCenter::current()
{
    static UserNotificationCenter center;
    return center;
}

void UserNotificationCenter::requestAuthorizationWithOptions(
    int options, std::function<void(bool granted, const QString &error)> completion)
{
    Q_UNUSED(options)
    ++m_authorizationRequests;
    if (!completion)
        return;
    // The completion is copied into the task and runs later on a pool thread, never on the
    // caller's.
    QThreadPool::globalInstance()->start([completion] { completion(true, QString()); });
}

void UserNotificationCenter::registerForRemoteNotifications()
{
    ++m_registrations;
    emit remoteNotificationsRegistered();
}

void UserNotificationCenter::resetForTesting()
{
    // Waits first, so a completion queued earlier cannot run after the counts are reset.
    QThreadPool::globalInstance()->waitForDone();
    m_registrations = 0;
    m_authorizationRequests = 0;
}

} // namespace platform
