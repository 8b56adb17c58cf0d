/*
 * Plays the sign-in provider's authorization-code flow with PKCE inside the local backend.
 * Registration loads fixture profiles into one shared Provider and routes four paths to it. The
 * dialog checks the request, stores a single-use PendingCode under a random code and redirects to
 * the loopback redirect_uri. The exchange takes that code, checks client, redirect and verifier,
 * and records an IssuedToken both in the Provider and in BackendState. "me" and "me/permissions"
 * look the token up and answer from its profile and its granted and declined lists, so the dialog
 * must come first, then the exchange, then the Graph calls.
 */
#include "FacebookProvider.h"

#include "Endpoints.h"
#include "LocalBackend.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

// A dialog code is refused by exchange once the current time in seconds since the epoch passes its
// issue time plus 600.
constexpr qint64 kCodeLifetimeSeconds = 600;
// IssuedToken keeps no expiry, so in this file the value is only reported to the client as
// expires_in.
constexpr qint64 kTokenLifetimeSeconds = 5183944; // about 60 days, as the provider gives

// What the dialog remembers for a code, so that exchange can insist on the same client, redirect
// and PKCE challenge; an empty clientId is how exchange recognises a code that was never stored.
struct PendingCode
{
    QString clientId;
    QString redirectUri;
    QString challenge;
    QString facebookId;
    QStringList granted;
    QStringList declined;
    qint64 expiresAt = 0;
};

struct IssuedToken
{
    QString facebookId;
    QStringList granted;
    QStringList declined;
};

// The provider's whole state, reached by the four route lambdas through one shared pointer.
struct Provider
{
    QList<QJsonObject> profiles;
    QHash<QString, PendingCode> codes;                 // single use
    QHash<QString, IssuedToken> tokens;
};

// Draws `bytes` random bytes from the system generator and encodes them as URL-safe base64 without
// padding, so the result can go into a query string as is; 24 bytes give 32 characters and 32
// bytes give 43.
QString randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The PKCE S256 transform: SHA-256 of the verifier's Latin-1 bytes, encoded as URL-safe base64
// without padding, the form in which code_challenge arrives and is stored.
QString s256(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A query item wins over a form field of the same name; an empty query value counts as absent, so
// the form field is used then.
QString param(const ReceivedRequest &request, const QString &name)
{
    const QString fromQuery = request.queryValue(name);
    return fromQuery.isEmpty() ? request.field(name) : fromQuery;
}

// Splits on any run of commas and white space, so "email, public_profile" and "email
// public_profile" both give the same two items; empty pieces are dropped.
QStringList splitList(const QString &text)
{
    QStringList items;
    for (const QString &item : text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
        items.append(item.trimmed());
    return items;
}

LocalBackend::RawReply json(int status, const QJsonObject &body)
{
    LocalBackend::RawReply reply;
    reply.httpStatus = status;
    reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return reply;
}

// An error in the provider's shape, {"error":{"message","type":"OAuthException","code"}}; the code
// defaults to 100, and the Graph calls pass 190 for an unknown token.
LocalBackend::RawReply oauthError(int status, const QString &message, int code = 100)
{
    return json(status, {{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message},
                                                                {QStringLiteral("type"), QStringLiteral("OAuthException")},
                                                                {QStringLiteral("code"), code}}}});
}

// Keeps any query the target already has and adds the items after it; the answer is a 302 whose
// Location header carries the encoded URL.
LocalBackend::RawReply redirect(QUrl target, const QList<QPair<QString, QString>> &items)
{
    QUrlQuery query(target);
    for (const auto &item : items)
        query.addQueryItem(item.first, QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    target.setQuery(query);
    LocalBackend::RawReply reply;
    reply.httpStatus = 302;
    reply.mimeType = "text/plain";
    reply.headers.append({"Location", target.toEncoded()});
    return reply;
}

// Only a loopback redirect: the code must come back to the application on this machine.
bool isLoopbackRedirect(const QUrl &url)
{
    // Only plain http passes: an https URL or text that is not a valid URL is refused.
    if (!url.isValid() || url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

// The client_id and redirect_uri errors are answered directly with 400, since there is no loopback
// target yet to send them to; every later refusal goes back to the redirect with the caller's
// state.
LocalBackend::RawReply dialog(Provider &provider, const ReceivedRequest &request)
{
    const QString clientId = param(request, QStringLiteral("client_id"));
    const QUrl redirectUri(param(request, QStringLiteral("redirect_uri")));
    if (clientId.isEmpty())
        return oauthError(400, QStringLiteral("Missing client_id"));
    if (!isLoopbackRedirect(redirectUri))
        return oauthError(400, QStringLiteral("redirect_uri must be a loopback address"));
    const QString state = param(request, QStringLiteral("state"));
    if (param(request, QStringLiteral("response_type")) != QLatin1String("code"))
        return redirect(redirectUri, {{QStringLiteral("error"), QStringLiteral("unsupported_response_type")},
                                      {QStringLiteral("state"), state}});
    const QString challenge = param(request, QStringLiteral("code_challenge"));
    // Only the S256 method is accepted; a "plain" method or a missing challenge is answered with
    // invalid_request.
    if (challenge.isEmpty() || param(request, QStringLiteral("code_challenge_method")) != QLatin1String("S256"))
        return redirect(redirectUri, {{QStringLiteral("error"), QStringLiteral("invalid_request")},
                                      {QStringLiteral("error_description"), QStringLiteral("PKCE (S256) is required")},
                                      {QStringLiteral("state"), state}});
    // Checked after PKCE, so a cancelled dialog whose request lacks PKCE still gets
    // invalid_request rather than access_denied.
    if (param(request, QStringLiteral("cancel")) == QLatin1String("1"))
        return redirect(redirectUri, {{QStringLiteral("error"), QStringLiteral("access_denied")},
                                      {QStringLiteral("error_reason"), QStringLiteral("user_denied")},
                                      {QStringLiteral("error_description"), QStringLiteral("Permissions error")},
                                      {QStringLiteral("state"), state}});

    // Without fb_user the first fixture profile is the one signed in; with no profiles loaded
    // nothing can match, and the dialog answers "Unknown provider account".
    QString facebookId = param(request, QStringLiteral("fb_user"));
    if (facebookId.isEmpty() && !provider.profiles.isEmpty())
        facebookId = provider.profiles.first().value(QStringLiteral("id")).toString();
    const auto known = std::find_if(provider.profiles.cbegin(), provider.profiles.cend(), [&](const QJsonObject &p) {
        return p.value(QStringLiteral("id")).toString() == facebookId;
    });
    if (known == provider.profiles.cend())
        return oauthError(400, QStringLiteral("Unknown provider account"));

    // Granted is the requested scope minus what is declined, with public_profile put first even
    // when declined; scope "email,user_friends" with decline "email" grants
    // ["public_profile","user_friends"] and declines ["email"].
    const QStringList declined = splitList(param(request, QStringLiteral("decline")));
    QStringList granted;
    for (const QString &permission : splitList(param(request, QStringLiteral("scope"))))
        if (!declined.contains(permission))
            granted.append(permission);
    if (!granted.contains(QStringLiteral("public_profile")))
        granted.prepend(QStringLiteral("public_profile"));

    const QString code = randomToken(24);
    // The redirect is stored in its QUrl::toString form, which is the text exchange compares the
    // client's redirect_uri with.
    provider.codes.insert(code, PendingCode{clientId, redirectUri.toString(), challenge, facebookId, granted, declined,
                                            QDateTime::currentSecsSinceEpoch() + kCodeLifetimeSeconds});
    return redirect(redirectUri, {{QStringLiteral("code"), code}, {QStringLiteral("state"), state}});
}

LocalBackend::RawReply exchange(Provider &provider, BackendState &state, const ReceivedRequest &request)
{
    const QString code = param(request, QStringLiteral("code"));
    // A code works once, whatever the outcome.
    const PendingCode pending = provider.codes.take(code);
    // take gives a default PendingCode for an unknown code, and its empty clientId refuses it; an
    // expired code is refused the same way, and both are gone from the hash by now.
    if (code.isEmpty() || pending.clientId.isEmpty() || pending.expiresAt < QDateTime::currentSecsSinceEpoch())
        return oauthError(400, QStringLiteral("Invalid or expired verification code"));
    // Both values are compared as text, so a redirect_uri that names the same place but is spelled
    // differently from the stored form fails.
    if (param(request, QStringLiteral("client_id")) != pending.clientId
        || param(request, QStringLiteral("redirect_uri")) != pending.redirectUri)
        return oauthError(400, QStringLiteral("client_id or redirect_uri does not match the dialog"));
    // The verifier, hashed as the dialog's challenge was, must equal the challenge stored with the
    // code.
    if (s256(param(request, QStringLiteral("code_verifier"))) != pending.challenge)
        return oauthError(400, QStringLiteral("Invalid code_verifier"));

    const QString token = randomToken(32);
    provider.tokens.insert(token, IssuedToken{pending.facebookId, pending.granted, pending.declined});
    // The token is kept in two places: the Provider's hash serves the Graph routes, while the
    // state's copy ties it to the provider account for the backend's own endpoints.
    state.addFacebookToken(token, pending.facebookId);
    return json(200, {{QStringLiteral("access_token"), token},
                      {QStringLiteral("token_type"), QStringLiteral("bearer")},
                      {QStringLiteral("expires_in"), kTokenLifetimeSeconds}});
}

// The token comes from access_token unless an Authorization header with the scheme "Bearer " or
// "OAuth " (as spelled, one space) gives one; the result points into the tokens hash, or is null
// when the token is unknown.
const IssuedToken *tokenOf(const Provider &provider, const ReceivedRequest &request)
{
    QString token = param(request, QStringLiteral("access_token"));
    const QByteArray authorization = request.header("authorization");
    for (const QByteArray &scheme : {QByteArray("Bearer "), QByteArray("OAuth ")})
        if (authorization.startsWith(scheme))
            token = QString::fromLatin1(authorization.mid(scheme.size()).trimmed());
    const auto found = provider.tokens.constFind(token);
    return found == provider.tokens.constEnd() ? nullptr : &*found;
}

LocalBackend::RawReply me(const Provider &provider, const ReceivedRequest &request)
{
    const IssuedToken *token = tokenOf(provider, request);
    if (!token)
        return oauthError(400, QStringLiteral("Invalid OAuth access token"), 190);
    QJsonObject profile;
    // When no profile has the token's id, profile stays empty and only picture can be answered.
    for (const QJsonObject &candidate : provider.profiles)
        if (candidate.value(QStringLiteral("id")).toString() == token->facebookId)
            profile = candidate;

    QStringList fields = splitList(param(request, QStringLiteral("fields")));
    if (fields.isEmpty())
        fields = {QStringLiteral("id"), QStringLiteral("name")};
    QJsonObject answer;
    for (const QString &field : fields) {
        // email is left out unless it was granted; any field starting with "picture", such as
        // "picture.type(large)", gives a fixed 200 by 200 silhouette with an empty url; other
        // names are copied only when the profile has them and are otherwise dropped without error.
        if (field == QLatin1String("email") && !token->granted.contains(QStringLiteral("email")))
            continue;
        if (field.startsWith(QLatin1String("picture"))) {
            answer.insert(QStringLiteral("picture"),
                          QJsonObject{{QStringLiteral("data"),
                                       QJsonObject{{QStringLiteral("height"), 200}, {QStringLiteral("width"), 200},
                                                   {QStringLiteral("is_silhouette"), true},
                                                   {QStringLiteral("url"), QString()}}}});
            continue;
        }
        if (profile.contains(field))
            answer.insert(field, profile.value(field));
    }
    return json(200, answer);
}

LocalBackend::RawReply permissions(const Provider &provider, const ReceivedRequest &request)
{
    const IssuedToken *token = tokenOf(provider, request);
    if (!token)
        return oauthError(400, QStringLiteral("Invalid OAuth access token"), 190);
    // Granted rows come first, then declined ones, each as {"permission","status"} under "data".
    QJsonArray rows;
    for (const QString &permission : token->granted)
        rows.append(QJsonObject{{QStringLiteral("permission"), permission}, {QStringLiteral("status"), QStringLiteral("granted")}});
    for (const QString &permission : token->declined)
        rows.append(QJsonObject{{QStringLiteral("permission"), permission}, {QStringLiteral("status"), QStringLiteral("declined")}});
    return json(200, {{QStringLiteral("data"), rows}});
}

} // namespace

void registerFacebookProvider(LocalBackend &backend)
{
    auto provider = std::make_shared<Provider>();
    // When the fixture cannot be opened only a warning is logged, and with no profiles the dialog
    // refuses every account; a file that is not a JSON array also leaves the list empty.
    QFile file(QStringLiteral(QV_LOCAL_BACKEND_FIXTURES "/facebook-profiles.json"));
    if (file.open(QIODevice::ReadOnly))
        for (const QJsonValue &profile : QJsonDocument::fromJson(file.readAll()).array())
            provider->profiles.append(profile.toObject());
    else
        qWarning("local backend: no provider profiles: %s", qPrintable(file.errorString()));

    BackendState &state = backend.state();
    using FacebookProvider::kGraphBasePath;
    // Each lambda holds its own copy of the shared pointer, so the Provider lives as long as any
    // route; the token route also holds the backend state by reference.
    backend.addRoute(FacebookProvider::kDialogPath,
                     [provider](const ReceivedRequest &request) { return dialog(*provider, request); });
    backend.addRoute(FacebookProvider::kTokenPath, [provider, &state](const ReceivedRequest &request) {
        return exchange(*provider, state, request);
    });
    backend.addRoute(kGraphBasePath + QStringLiteral("me"),
                     [provider](const ReceivedRequest &request) { return me(*provider, request); });
    backend.addRoute(kGraphBasePath + QStringLiteral("me/permissions"),
                     [provider](const ReceivedRequest &request) { return permissions(*provider, request); });
}
