#include "core/net/ImageURL.h"

#include "core/net/BackendSettings.h"

bool isAbsoluteImageURL(const QString &value)
{
    return value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString imageURLFromBackendValue(const QString &value)
{
    if (isAbsoluteImageURL(value))
        return value;
    return BackendSettings::imageBase() + value;
}
