/*
 * Resolves the backend's addresses from QUORVANTEL_* environment overrides or from build-time
 * values. Every derived base starts from backendUrl, which drops any path, and validationError
 * checks that same URL.
 */
#include "core/net/BackendSettings.h"

#include "platform/foundation/Loopback.h"

namespace {

QString setting(const char *environmentName, const char *builtIn)
{
    const QString value = qEnvironmentVariable(environmentName);
    // An empty variable counts as unset, so setting one to "" cannot clear a built-in value.
    return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}

} // namespace

QUrl BackendSettings::backendUrl()
{
    QUrl url(setting("QUORVANTEL_BACKEND_URL", QV_BACKEND_URL));
    url.setPath(QString());
    return url;
}

QString BackendSettings::apiBase()
{
    return backendUrl().toString() + QStringLiteral("/quorvantel/api/");
}

QString BackendSettings::imageBase()
{
    return backendUrl().toString() + QStringLiteral("/quorvantel/");
}

QUrl BackendSettings::webSocketUrl()
{
    const QUrl backend = backendUrl();
    QUrl url;
    // wss follows https; every other scheme, http included, gives ws.
    url.setScheme(backend.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(backend.host());
    // The port setting is text read as an integer, so a non-numeric value gives port 0.
    url.setPort(setting("QUORVANTEL_WEBSOCKET_PORT", QT_STRINGIFY(QV_WEBSOCKET_PORT)).toInt());
    return url;
}

QString BackendSettings::facebookAppId()
{
    return setting("QUORVANTEL_FACEBOOK_APP_ID", QV_FACEBOOK_APP_ID);
}

QUrl BackendSettings::facebookAuthorizeUrl()
{
    return QUrl(setting("QUORVANTEL_FACEBOOK_AUTHORIZE_URL", "https://www.facebook.com/v19.0/dialog/oauth"));
}

QUrl BackendSettings::facebookTokenUrl()
{
    return QUrl(setting("QUORVANTEL_FACEBOOK_TOKEN_URL", "https://graph.facebook.com/v19.0/oauth/access_token"));
}

QUrl BackendSettings::facebookGraphBase()
{
    return QUrl(setting("QUORVANTEL_FACEBOOK_GRAPH_URL", "https://graph.facebook.com/v19.0/"));
}

QString BackendSettings::locationSource()
{
    return setting("QUORVANTEL_LOCATION_SOURCE", QV_LOCATION_SOURCE);
}

QString BackendSettings::validationError()
{
    const QUrl backend = backendUrl();
    if (!backend.isValid() || backend.host().isEmpty())
        return QStringLiteral("The backend address \"%1\" is not a valid URL.").arg(backend.toString());
    const QString scheme = backend.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return QStringLiteral("The backend address must use https (http only on the loopback host), not \"%1\".")
            .arg(scheme);
    // The checks run in order: not parsable or without a host, then the scheme, then plain http
    // off the loopback host. The first failing check's text is returned.
    if (scheme == QLatin1String("http") && !platform::isLoopbackHost(backend.host()))
        return QStringLiteral("Refusing the plain-text backend address %1: off the loopback host the backend "
                              "must be reached over https (and wss).")
            .arg(backend.toString());
    return QString();
}
