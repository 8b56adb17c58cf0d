#pragma once
// The login kit's login: an OAuth 2 authorization-code flow with PKCE (S256). The login dialog
// opens in the system browser and comes back to a listener on the loopback address; the code is
// exchanged for an access token, and the granted permissions are read from the Graph API. The
// handler runs once, on the main thread.
#include "platform/services/FacebookLoginKit.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;

namespace platform {

class ViewController;

struct FBLoginManagerLoginResult
{
    std::optional<FBAccessToken> token;
    bool isCancelled = false;
    QSet<QString> grantedPermissions;
    QSet<QString> declinedPermissions;
};

class FBLoginManager : public QObject
{
    Q_OBJECT
public:
    // The kit runs every login in the browser; the behaviour is kept for the callers' sake.
    enum class LoginBehavior { Native, Browser, Web };
    using Handler = std::function<void(const FBLoginManagerLoginResult &result, const QString &error)>;

    explicit FBLoginManager(QObject *parent = nullptr);
    ~FBLoginManager() override;

    void setLoginBehavior(LoginBehavior behavior) { m_behavior = behavior; }
    LoginBehavior loginBehavior() const { return m_behavior; }

    // A second login while one runs ends the first as cancelled.
    void logInWithReadPermissions(const QStringList &permissions, ViewController *fromViewController, Handler handler);

private:
    void finish(const FBLoginManagerLoginResult &result, const QString &error);
    void readPermissions(const QString &token);
    void tearDown();

    LoginBehavior m_behavior = LoginBehavior::Browser;
    Handler m_handler;
    QPointer<QOAuth2AuthorizationCodeFlow> m_flow;
    QPointer<QOAuthHttpServerReplyHandler> m_replyHandler;
    QPointer<QNetworkAccessManager> m_network;
};

} // namespace platform
