/*
 * Keeps one process-wide kit. Its launch hook records the launch and reports success. Its URL hook
 * declines every URL by returning false, leaving each URL to the caller.
 */
#include "platform/FacebookLoginKit.h"

namespace platform {

FacebookLoginKit &FacebookLoginKit::shared()
{
    static FacebookLoginKit kit;
    return kit;
}

bool FacebookLoginKit::didFinishLaunchingWithOptions(Application *application, const QVariantMap &options)
{
    Q_UNUSED(application) Q_UNUSED(options)
    m_launched = true;
    return true;
}

bool FacebookLoginKit::openURL(Application *application, const QUrl &url, const QString &sourceApplication,
                               const QVariant &annotation)
{
    Q_UNUSED(application) Q_UNUSED(url) Q_UNUSED(sourceApplication) Q_UNUSED(annotation)
    // No login is in progress, so no URL is ours.
    return false;
}

} // namespace platform
