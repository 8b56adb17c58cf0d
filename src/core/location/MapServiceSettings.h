#pragma once
// The map web service's address and key: settings of the build (the key is never built in),
// overridable by QUORVANTEL_MAPS_HOST and QUORVANTEL_MAPS_KEY.
#include <QString>

class MapServiceSettings
{
public:
    static QString host();   // scheme and host, e.g. "https://maps.googleapis.com"
    static QString apiKey(); // "" when none is configured
};
