#pragma once
// One Graph API request of the Facebook login kit: GET of a path under the kit's Graph base with
// the given parameters, carrying the current access token (or the one given) in the
// Authorization header. The completion runs on the main thread with the parsed JSON, or an error.
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

class FBGraphRequest
{
public:
    using Completion = std::function<void(const QJsonValue &result, const QString &error)>;

    FBGraphRequest(const QString &graphPath, const QList<QPair<QString, QString>> &parameters,
                   const std::optional<QString> &tokenString = std::nullopt);

    void startWithCompletionHandler(Completion completion) const;

private:
    QString m_graphPath;
    QList<QPair<QString, QString>> m_parameters;
    std::optional<QString> m_tokenString;
};

} // namespace platform
