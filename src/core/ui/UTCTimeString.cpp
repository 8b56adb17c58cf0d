#include "core/ui/UTCTimeString.h"

#include "platform/net/ImageData.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

namespace UTCTimeString {

std::optional<QString> ConvertUTCtoLocal(const QString &utcTime, const QTimeZone &localZone)
{
    if (utcTime.isEmpty())
        return std::nullopt;
    // Read the text as UTC from the start: read as local time first, a UTC time that falls in the
    // local spring-forward hour would not exist and the date would be lost.
    const QStringList parts = utcTime.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    const QDate date = QDate::fromString(parts.at(0), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc()).toTimeZone(localZone).toString(QStringLiteral("dd-MM-yy"));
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
