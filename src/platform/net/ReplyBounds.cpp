/*
 * Limits one network reply to a body size and a deadline; whichever is passed first aborts the
 * reply and records that bound in a dynamic property, which passedBound reads back.
 */
#include "platform/net/ReplyBounds.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

constexpr char kPassedBound[] = "platformPassedBound";

void endAt(QNetworkReply *reply, ReplyBound bound)
{
    // Only the first bound passed is recorded, and a reply that already finished is left alone, so
    // a late deadline cannot mark it.
    if (reply->isFinished() || passedBound(reply) != ReplyBound::None)
        return;
    // Recorded before abort, so code reacting to the reply's end already sees the bound.
    reply->setProperty(kPassedBound, int(bound));
    reply->abort();
}

} // namespace

void boundReply(QNetworkReply *reply, qint64 maximumBytes, int deadlineMs)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maximumBytes] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maximumBytes)
            endAt(reply, ReplyBound::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maximumBytes] {
        if (reply->bytesAvailable() > maximumBytes)
            endAt(reply, ReplyBound::TooLarge);
    });
    QTimer::singleShot(deadlineMs, reply, [reply] { endAt(reply, ReplyBound::Deadline); });
}

ReplyBound passedBound(const QNetworkReply *reply)
{
    // A missing property converts to 0, which is None.
    return ReplyBound(reply->property(kPassedBound).toInt());
}

} // namespace platform
