/*
 * Builds the reply envelope. success and failure set the fields a handler fills in, and toJson
 * writes those fields as one compact JSON object. tooManyAttempts turns a wait in seconds into a
 * failure message counted in whole minutes.
 */
#include "BackendReply.h"

#include <QJsonDocument>

#include <algorithm>

BackendReply BackendReply::success(const QJsonValue &data, const QString &message)
{
    BackendReply reply;
    reply.data = data;
    reply.message = message;
    return reply;
}

BackendReply BackendReply::failure(int code, const QString &message, int httpStatus)
{
    BackendReply reply;
    reply.status = false;
    reply.code = code;
    reply.message = message;
    reply.httpStatus = httpStatus;
    return reply;
}

QByteArray BackendReply::toJson() const
{
    QJsonObject envelope;
    envelope.insert(QStringLiteral("status"), status);
    envelope.insert(QStringLiteral("code"), code);
    envelope.insert(QStringLiteral("message"), message);
    // An undefined data value is written as an empty object, so the envelope written here always
    // has a data field.
    envelope.insert(QStringLiteral("data"), data.isUndefined() ? QJsonValue(QJsonObject()) : data);
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

BackendReply BackendReply::tooManyAttempts(const QString &what, int secondsToWait)
{
    // Rounds the wait up to whole minutes, with a floor of one. For example, 61 seconds gives
    // (61+59)/60 = 2 minutes, and 0 seconds gives 0, which is raised to 1.
    const int minutes = std::max(1, (secondsToWait + 59) / 60);
    return failure(BackendCode::TooManyAttempts,
                   QStringLiteral("Too many attempts %1, please wait %2 %3 and try again")
                       .arg(what)
                       .arg(minutes)
                       .arg(minutes == 1 ? QStringLiteral("minute") : QStringLiteral("minutes")));
}
