/*
 * Sends one GET to a path under the kit's Graph base with a bearer token and hands the completion
 * either the parsed JSON object or an error text. Checks made before sending fail through a
 * zero-delay timer, so the completion is never called from inside startWithCompletionHandler. The
 * reply is judged in order: an error object in the body, then a network error, then a body that is
 * not an object.
 */
#include "platform/services/FBGraphRequest.h"

#include "platform/services/FacebookLoginKit.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

namespace platform {

FBGraphRequest::FBGraphRequest(const QString &graphPath, const QList<QPair<QString, QString>> &parameters,
                               const std::optional<QString> &tokenString)
    : m_graphPath(graphPath), m_parameters(parameters), m_tokenString(tokenString)
{
}

void FBGraphRequest::startWithCompletionHandler(Completion completion) const
{
    FacebookLoginKit &kit = FacebookLoginKit::shared();
    // Deferred to the event loop so an early failure reaches the caller asynchronously, like a
    // network answer.
    const auto fail = [completion](const QString &error) {
        QTimer::singleShot(0, QCoreApplication::instance(), [completion, error] { completion(QJsonValue(), error); });
    };
    // A token given to the constructor wins even when empty, and then fails below without falling
    // back to the current one.
    const QString token = m_tokenString ? *m_tokenString
                          : kit.currentAccessToken() ? kit.currentAccessToken()->tokenString
                                                     : QString();
    if (token.isEmpty())
        return fail(QStringLiteral("No access token"));
    const QUrl base = kit.settings().graphBase;
    // Checked on each request, so a base changed after setup must still be https, or http on the
    // loopback host.
    if (!FacebookLoginKit::isAllowedProviderUrl(base))
        return fail(QStringLiteral("The Graph address is not allowed"));

    // Resolution follows URL reference rules: base ".../v1/" with "me/permissions" gives
    // ".../v1/me/permissions", but without the trailing slash the last segment "v1" is replaced.
    QUrl url = base.resolved(QUrl(m_graphPath));
    QUrlQuery query;
    for (const auto &parameter : m_parameters)
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(parameter.first)),
                           QString::fromLatin1(QUrl::toPercentEncoding(parameter.second)));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // A transfer stalled for 30000 ms is aborted and arrives here as a network error.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = kit.network()->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion] {
        reply->deleteLater();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
        const QJsonObject object = document.object();
        // A body error is preferred to the HTTP error text, e.g. a 400 carrying
        // {"error":{"message":"Invalid token"}} reports "Invalid token".
        if (object.contains(QLatin1String("error"))) {
            const QString message = object.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
            completion(QJsonValue(), message.isEmpty() ? QStringLiteral("Graph error") : message);
        } else if (reply->error() != QNetworkReply::NoError) {
            completion(QJsonValue(), reply->errorString());
        } else if (!document.isObject()) {
            completion(QJsonValue(), QStringLiteral("The Graph answer is not a JSON object"));
        } else {
            completion(object, QString());
        }
    });
}

} // namespace platform
