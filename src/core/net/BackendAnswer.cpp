/*
 * Turns a backend body into a BackendAnswer. An object body is split into status, code, message
 * and data, while json keeps the whole body for logging. fromBody never fails: bad JSON gives an
 * undefined json and default fields. takeData removes "data" from every field that holds it, so a
 * handler can keep the only reference.
 */
#include "core/net/BackendAnswer.h"

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Foundation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <utility>

BackendAnswer BackendAnswer::fromBody(const QByteArray &body)
{
    BackendAnswer answer;
    answer.json = QJsonValue(QJsonValue::Undefined);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Invalid JSON returns with status false and code 0, which handlers read as a refusal.
    if (error.error != QJsonParseError::NoError)
        return answer;
    // An array body has no envelope, so status stays false and it too reads as a refusal.
    if (document.isArray()) {
        answer.json = document.array();
        return answer;
    }
    answer.envelope = document.object();
    answer.json = answer.envelope;
    answer.status = platform::boolValue(answer.envelope.value(QLatin1String("status")));
    answer.code = platform::integerValue(answer.envelope.value(QLatin1String("code")));
    const QJsonValue message = answer.envelope.value(QLatin1String("message"));
    if (!message.isNull() && !message.isUndefined())
        answer.message = platform::describe(message);
    answer.data = answer.envelope.value(QLatin1String("data"));
    return answer;
}

QJsonValue BackendAnswer::takeData()
{
    QJsonValue taken = std::exchange(data, QJsonValue(QJsonValue::Undefined));
    if (envelope.contains(QLatin1String("data"))) {
        envelope.remove(QLatin1String("data"));
        json = envelope;
    }
    return taken;
}

QString BackendAnswer::logLine(const QString &label) const
{
    QString line = label;
    return line.replace(QLatin1String("%@"), platform::DebugLog::describe(json));
}
