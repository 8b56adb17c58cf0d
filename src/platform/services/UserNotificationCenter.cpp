/*
 * Desktop implementation of the notification service. Authorisation is always granted, with the
 * completion run on the thread pool. A registration is answered with a random 32-byte token, made
 * once per process, delivered to the application delegate on a later event-loop turn. Remote and
 * scheduled local notifications go to the center's delegate, and remote ones also to the
 * application delegate. The counters and the pending list let tests inspect calls.
 */
#include "platform/services/UserNotificationCenter.h"

#include "platform/ui/Application.h"

#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>

namespace platform {

UserNotificationCenter &UserNotificationCenter::current()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static UserNotificationCenter *const center = new UserNotificationCenter;
    return *center;
}

void UserNotificationCenter::requestAuthorizationWithOptions(
    int options, std::function<void(bool granted, const QString &error)> completion)
{
    // Granted whatever the options are.
    Q_UNUSED(options)
    ++m_authorizationRequests;
    // The request is counted even without a completion.
    if (!completion)
        return;
    // resetForTesting waits for these tasks so that none outlives a reset.
    QThreadPool::globalInstance()->start([completion] { completion(true, QString()); });
}

void UserNotificationCenter::registerForRemoteNotifications()
{
    ++m_registrations;
    if (m_deviceToken.isEmpty()) {
        // 32 bytes filled as 8 quint32 words. The token is kept for later registrations, and
        // resetForTesting leaves it in place.
        m_deviceToken.resize(32);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_deviceToken.data()), 8);
    }
    // The token is copied so the queued call delivers this value even if m_deviceToken changes
    // later.
    const QByteArray token = m_deviceToken;
    QTimer::singleShot(0, this, [token] {
        Application &application = Application::shared();
        if (ApplicationDelegate *delegate = application.delegate())
            delegate->didRegisterForRemoteNotificationsWithDeviceToken(&application, token);
    });
}

void UserNotificationCenter::deliverRemoteNotification(const QVariantMap &userInfo)
{
    // The center's delegate is asked first and its answer is ignored; then the application
    // delegate gets the same user info.
    if (m_delegate)
        m_delegate->willPresentNotification(userInfo);
    Application &application = Application::shared();
    if (ApplicationDelegate *delegate = application.delegate())
        delegate->didReceiveRemoteNotification(&application, userInfo);
}

void UserNotificationCenter::addLocalNotification(const QString &identifier, const QString &title,
                                                  const QString &body, int badge, const QDateTime &fireDate,
                                                  const std::function<void(const QString &error)> &completion)
{
    m_pendingLocal.append(identifier);
    // A fire date already past clamps to 0, so it fires on the next event-loop turn.
    const qint64 delay = qMax<qint64>(0, QDateTime::currentDateTime().msecsTo(fireDate));
    QTimer::singleShot(delay, this, [this, identifier, title, body, badge] {
        // Fails when resetForTesting has cleared the list, so a cleared notification never fires.
        // With duplicate identifiers, each timer removes one entry.
        if (!m_pendingLocal.removeOne(identifier))
            return;
        // The badge is set even when no delegate is present.
        Application::shared().setApplicationIconBadgeNumber(badge);
        if (m_delegate)
            m_delegate->willPresentNotification({{QStringLiteral("title"), title}, {QStringLiteral("body"), body}});
    });
    // The completion runs at once with an empty error, before the notification fires.
    if (completion)
        completion(QString());
}

void UserNotificationCenter::resetForTesting()
{
    QThreadPool::globalInstance()->waitForDone();
    m_registrations = 0;
    m_authorizationRequests = 0;
    m_delegate = nullptr;
    m_pendingLocal.clear();
}

} // namespace platform
