/*
 * Reads the map service's host and key from environment variables, falling back to a default host
 * and an empty key.
 */
#include "core/location/MapServiceSettings.h"

#include <QtGlobal>

QString MapServiceSettings::host()
{
    const QString value = qEnvironmentVariable("QUORVANTEL_MAPS_HOST");
    return value.isEmpty() ? QStringLiteral("https://maps.googleapis.com") : value;
}

QString MapServiceSettings::apiKey()
{
    return qEnvironmentVariable("QUORVANTEL_MAPS_KEY");
}
