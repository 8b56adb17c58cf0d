/*
 * Reads a message's latitude and longitude into a range-checked GeoPoint, and measures the
 * great-circle distance between two points with the haversine formula on a sphere of the earth's
 * mean radius.
 */
#include "GeoPoint.h"

#include <QJsonValue>
#include <QString>

#include <cmath>
#include <numbers>

namespace {

constexpr double kEarthRadiusMetres = 6371000.0;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

std::optional<double> numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    // QString::toDouble reads the C locale's "%f" form whatever the system locale is.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

double GeoPoint::distanceTo(const GeoPoint &other) const
{
    // Haversine: a is the square of half the chord between the points; two points one degree of
    // latitude apart come out about 111195 metres apart.
    const double dLat = radians(other.latitude - latitude);
    const double dLng = radians(other.longitude - longitude);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(latitude)) * std::cos(radians(other.latitude)) * std::sin(dLng / 2)
            * std::sin(dLng / 2);
    return 2 * kEarthRadiusMetres * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

std::optional<GeoPoint> GeoPoint::fromValues(const QJsonValue &latitude, const QJsonValue &longitude)
{
    const auto lat = numberOf(latitude);
    const auto lng = numberOf(longitude);
    // Refuses missing or non-numeric values, infinities and NaN, and anything beyond 90 degrees of
    // latitude or 180 of longitude either way; the bounds themselves pass.
    if (!lat || !lng || !std::isfinite(*lat) || !std::isfinite(*lng) || std::abs(*lat) > 90
        || std::abs(*lng) > 180)
        return std::nullopt;
    return GeoPoint{*lat, *lng};
}
