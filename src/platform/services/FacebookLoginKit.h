#pragma once
// The Facebook login kit: the launch and URL hand-offs, the kit's settings (app id and the
// provider's addresses, given by the application), the current access token, and the way the
// login dialog reaches the system browser. FBLoginManager runs the login, FBGraphRequest asks the
// Graph API.
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace platform {

class Application;

struct FBAccessToken
{
    QString tokenString;
    QSet<QString> permissions;
    QSet<QString> declinedPermissions;
};

class FacebookLoginKit
{
public:
    struct Settings
    {
        QString appId;     // empty: the kit is not set up and every login fails at once
        QUrl authorizeUrl; // the login dialog
        QUrl tokenUrl;     // the code exchange
        QUrl graphBase;    // Graph requests are relative to it
    };

    static FacebookLoginKit &shared();

    bool didFinishLaunchingWithOptions(Application *application, const QVariantMap &options);
    // Answers whether the URL was the kit's own. The login comes back on a loopback address the kit
    // listens on itself, so no URL that opens the application is its own.
    bool openURL(Application *application, const QUrl &url, const QString &sourceApplication,
                 const QVariant &annotation);

    void setSettings(const Settings &settings) { m_settings = settings; }
    const Settings &settings() const { return m_settings; }
    // "" when the settings can be used; the token travels only over https off the loopback host.
    QString settingsError() const;

    std::optional<FBAccessToken> currentAccessToken() const { return m_currentAccessToken; }
    void setCurrentAccessToken(const std::optional<FBAccessToken> &token) { m_currentAccessToken = token; }

    // Opens the login dialog; the system browser unless replaced (tests play the person there).
    using BrowserOpener = std::function<bool(const QUrl &url)>;
    void setBrowserOpener(BrowserOpener opener) { m_browserOpener = std::move(opener); }
    bool openInBrowser(const QUrl &url) const;

    QNetworkAccessManager *network();

    static bool isAllowedProviderUrl(const QUrl &url);

private:
    FacebookLoginKit() = default;
    bool m_launched = false;
    Settings m_settings;
    std::optional<FBAccessToken> m_currentAccessToken;
    BrowserOpener m_browserOpener;
    QPointer<QNetworkAccessManager> m_network; // goes before the application object does
};

} // namespace platform
