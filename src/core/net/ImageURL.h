#pragma once
#include <QString>

// A backend image value that does not contain "http" is a path under the image base; one that
// does is a full URL already.
QString imageURLFromBackendValue(const QString &value);
