#include "core/net/ImageURL.h"

#include "core/net/BackendSettings.h"

QString imageURLFromBackendValue(const QString &value)
{
    if (value.contains(QLatin1String("http")))
        return value;
    return BackendSettings::imageBase() + value;
}
