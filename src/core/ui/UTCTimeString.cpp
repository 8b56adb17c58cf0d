#include "core/ui/UTCTimeString.h"

#include "platform/ImageData.h"

#include <QDateTime>
#include <cmath>

namespace UTCTimeString {

std::optional<QString> ConvertUTCtoLocal(const QString &utcTime, const QTimeZone &localZone)
{
    if (utcTime.isEmpty())
        return std::nullopt;
    QDateTime moment = QDateTime::fromString(utcTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        return std::nullopt;
    moment.setTimeZone(QTimeZone::utc());
    return moment.toTimeZone(localZone).toString(QStringLiteral("dd-MM-yy"));
}

std::optional<QString> ConvertUTCtoLocal(const QString &utcTime)
{
    return ConvertUTCtoLocal(utcTime, QTimeZone::systemTimeZone());
}

QString FloorConvertions(const QString &number)
{
    const float value = number.toFloat();
    const float whole = std::floor(value);
    const float fraction = value - whole;
    float result = value;
    // The single-precision fraction is compared with double limits, as the rule has always done.
    if (fraction > 0.0f && fraction <= 0.7)
        result = whole + 0.5f;
    else if (fraction > 0.7 && fraction <= 0.9)
        result = whole + 1.0f;
    return QString::asprintf("%.2f", static_cast<double>(result));
}

std::optional<QImage> ConvertStringToImage(const QString &url)
{
    const std::optional<QByteArray> data = platform::ImageData::loadSynchronously(QUrl(url));
    if (!data)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(*data))
        return std::nullopt;
    return image;
}

} // namespace UTCTimeString
