/*
 * Holds the process-wide state of the login kit: its settings, the current token, a replaceable
 * browser opener and one network manager made on first use. isAllowedProviderUrl is the address
 * rule that settingsError and FBGraphRequest both apply.
 */
#include "platform/services/FacebookLoginKit.h"

#include "platform/foundation/ApplicationEnd.h"
#include "platform/foundation/Loopback.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>

namespace platform {

FacebookLoginKit &FacebookLoginKit::shared()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static FacebookLoginKit *const kit = new FacebookLoginKit;
    return *kit;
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
    return false;
}

bool FacebookLoginKit::isAllowedProviderUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http passes only when isLoopbackHost accepts the host, e.g. an ordinary public host
    // over http is refused.
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QString FacebookLoginKit::settingsError() const
{
    // The app id is checked first, so with both it and an address wrong, only the id's error is
    // reported.
    if (m_settings.appId.isEmpty())
        return QStringLiteral("Facebook Login has no application id in this build.");
    // Addresses are checked in the order authorize, token, Graph, and the first refused one is
    // named.
    for (const QUrl &url : {m_settings.authorizeUrl, m_settings.tokenUrl, m_settings.graphBase})
        if (!isAllowedProviderUrl(url))
            return QStringLiteral("Refusing the provider address \"%1\": it must use https (http only on the "
                                  "loopback host).")
                .arg(url.toString());
    return QString();
}

bool FacebookLoginKit::openInBrowser(const QUrl &url) const
{
    return m_browserOpener ? m_browserOpener(url) : QDesktopServices::openUrl(url);
}

QNetworkAccessManager *FacebookLoginKit::network()
{
    if (!m_network) {
        // Parented to the application and also handed to deleteBeforeTheApplicationEnds; once it
        // is deleted the QPointer clears, and the next call makes a new one.
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
        deleteBeforeTheApplicationEnds(m_network);
    }
    return m_network;
}

} // namespace platform
