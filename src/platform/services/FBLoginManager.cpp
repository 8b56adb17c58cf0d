/*
 * Runs one browser login at a time: logInWithReadPermissions builds a loopback listener, a network
 * manager and an authorization-code flow, all children of this object. The flow's granted signal
 * leads to readPermissions, which reads the token's permissions from the Graph, stores the token
 * in the kit and finishes. Every outcome, whether success, cancel or error, goes through finish,
 * which takes the handler out, tears the three objects down and calls the handler; a later signal
 * finds no handler, so it only tears down again.
 */
#include "platform/services/FBLoginManager.h"

#include "platform/services/FBGraphRequest.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QTimer>

namespace platform {

namespace {

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray newCodeVerifier()
{
    // 32 bytes from the system generator encode to a 43-character base64url verifier, inside the
    // 43 to 128 characters PKCE allows.
    QByteArray raw(32, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return base64Url(raw);
}

} // namespace

FBLoginManager::FBLoginManager(QObject *parent) : QObject(parent) {}

FBLoginManager::~FBLoginManager()
{
    // Destroying the manager mid-login stops it without calling the handler.
    tearDown();
}

void FBLoginManager::logInWithReadPermissions(const QStringList &permissions, ViewController *fromViewController,
                                              Handler handler)
{
    Q_UNUSED(fromViewController)
    if (m_handler) {
        FBLoginManagerLoginResult cancelled;
        cancelled.isCancelled = true;
        finish(cancelled, QString());
    }
    m_handler = std::move(handler);

    FacebookLoginKit &kit = FacebookLoginKit::shared();
    const QString settingsError = kit.settingsError();
    if (!settingsError.isEmpty()) {
        // Reported through a zero-delay timer tied to this object, so the handler never runs
        // inside this call nor after destruction.
        QTimer::singleShot(0, this, [this, settingsError] { finish({}, settingsError); });
        return;
    }

    m_network = new QNetworkAccessManager(this);
    // Port 0 lets the system choose a free port on the loopback address.
    m_replyHandler = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, this);
    if (!m_replyHandler->isListening()) {
        QTimer::singleShot(0, this, [this] { finish({}, QStringLiteral("Cannot listen for the login's answer")); });
        return;
    }
    m_replyHandler->setCallbackText(QStringLiteral("Signed in. You can close this page and return to Quorvantel."));

    m_flow = new QOAuth2AuthorizationCodeFlow(this);
    m_flow->setNetworkAccessManager(m_network);
    m_flow->setReplyHandler(m_replyHandler);
    m_flow->setAuthorizationUrl(kit.settings().authorizeUrl);
    m_flow->setAccessTokenUrl(kit.settings().tokenUrl);
    m_flow->setClientIdentifier(kit.settings().appId);
    // Permissions are joined by commas, e.g. {"email", "public_profile"} becomes
    // "email,public_profile".
    m_flow->setScope(permissions.join(QLatin1Char(',')));

    // PKCE: the challenge goes with the dialog, the verifier with the code exchange, so a code
    // caught on its way back is worth nothing to anyone else.
    const QByteArray verifier = newCodeVerifier();
    // The S256 challenge is the base64url SHA-256 of the verifier's text, not of the raw random
    // bytes.
    const QByteArray challenge = base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
    m_flow->setModifyParametersFunction([challenge, verifier](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            parameters->insert(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
            parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            parameters->insert(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
        }
    });

    connect(m_flow, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl &url) {
        // If no browser opens, the login ends at once instead of waiting for an answer that cannot
        // come.
        if (!FacebookLoginKit::shared().openInBrowser(url))
            finish({}, QStringLiteral("Cannot open the browser for the login"));
    });
    connect(m_flow, &QAbstractOAuth::granted, this, [this] { readPermissions(m_flow->token()); });
    connect(m_flow, &QAbstractOAuth2::error, this,
            [this](const QString &error, const QString &description, const QUrl &) {
                FBLoginManagerLoginResult result;
                // The provider's access_denied, the person declining in the dialog, counts as a
                // cancel with no error text.
                if (error == QLatin1String("access_denied")) {
                    result.isCancelled = true;
                    finish(result, QString());
                } else {
                    // Otherwise the description, or the bare error code when the provider sends
                    // none.
                    finish(result, description.isEmpty() ? error : description);
                }
            });
    // The flow itself says nothing when the token exchange fails at the HTTP level.
    connect(m_network, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
        const QUrl tokenUrl = FacebookLoginKit::shared().settings().tokenUrl;
        // Only replies to the token address count; queries are stripped from both so parameters
        // cannot prevent the match.
        if (reply->url().adjusted(QUrl::RemoveQuery) != tokenUrl.adjusted(QUrl::RemoveQuery))
            return;
        // Deferred one turn so the flow handles the same reply first; if it reached Granted or the
        // login already ended, nothing happens.
        QTimer::singleShot(0, this, [this] {
            if (m_handler && m_flow && m_flow->status() != QAbstractOAuth::Status::Granted)
                finish({}, QStringLiteral("The provider refused the code exchange"));
        });
    });
    m_flow->grant();
}

void FBLoginManager::readPermissions(const QString &token)
{
    // Guards against the manager being destroyed before the Graph answer arrives.
    QPointer<FBLoginManager> self(this);
    FBGraphRequest(QStringLiteral("me/permissions"), {}, token)
        .startWithCompletionHandler([self, token](const QJsonValue &answer, const QString &error) {
            if (!self || !self->m_handler)
                return;
            if (!error.isEmpty())
                return self->finish({}, error);
            FBLoginManagerLoginResult result;
            // Each row, e.g. {"permission":"email","status":"declined"}, lands in one set; any
            // status but "granted" counts as declined, and no data leaves both sets empty.
            for (const QJsonValue &row : answer.toObject().value(QLatin1String("data")).toArray()) {
                const QString permission = row.toObject().value(QLatin1String("permission")).toString();
                if (row.toObject().value(QLatin1String("status")).toString() == QLatin1String("granted"))
                    result.grantedPermissions.insert(permission);
                else
                    result.declinedPermissions.insert(permission);
            }
            result.token = FBAccessToken{token, result.grantedPermissions, result.declinedPermissions};
            // Stored before the handler runs, so the handler can make Graph requests with the
            // current token.
            FacebookLoginKit::shared().setCurrentAccessToken(result.token);
            self->finish(result, QString());
        });
}

void FBLoginManager::finish(const FBLoginManagerLoginResult &result, const QString &error)
{
    // Taken out and cleared before the call, so a handler that starts another login is not seen as
    // replacing a running one.
    Handler handler = std::move(m_handler);
    m_handler = nullptr;
    tearDown();
    if (handler)
        handler(result, error);
}

void FBLoginManager::tearDown()
{
    // Stop listening on the loopback port as soon as the login is over.
    if (m_replyHandler)
        m_replyHandler->close();
    // deleteLater rather than delete, because finish is often reached from inside these objects'
    // own signals.
    for (QObject *object : {static_cast<QObject *>(m_flow.data()), static_cast<QObject *>(m_replyHandler.data()),
                            static_cast<QObject *>(m_network.data())})
        if (object)
            object->deleteLater();
    // Nulled at once, since the QPointers would only clear when the deferred deletion actually
    // happens.
    m_flow = nullptr;
    m_replyHandler = nullptr;
    m_network = nullptr;
}

} // namespace platform
