#pragma once
// Text helpers for backend times and numbers.
#include <QImage>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace UTCTimeString {

// "yyyy-MM-dd HH:mm:ss" in UTC → "dd-MM-yy" in the local (or given) time zone; nothing for an
// empty text or one that does not match.
std::optional<QString> ConvertUTCtoLocal(const QString &utcTime);
std::optional<QString> ConvertUTCtoLocal(const QString &utcTime, const QTimeZone &localZone);

// A number rounded up to the next half or whole as "%.2f" (2.3 → "2.50", 2.8 → "3.00").
QString FloorConvertions(const QString &number);

// The picture at an http or https URL, loaded now; nothing when it cannot be loaded or decoded.
std::optional<QImage> ConvertStringToImage(const QString &url);

} // namespace UTCTimeString
