#pragma once
// A position on the earth, as the live channel reports it.
#include <optional>

class QJsonValue;

struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;

    // Great-circle distance in metres.
    double distanceTo(const GeoPoint &other) const;

    // From the "lat"/"lng" values of a message: "%f" texts or numbers, within range.
    static std::optional<GeoPoint> fromValues(const QJsonValue &latitude, const QJsonValue &longitude);
};
