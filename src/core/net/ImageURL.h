#pragma once
#include <QString>

// A backend image value that starts with "http://" or "https://" is a full URL already; any other
// is a path under the image base (a path may well contain "http", as in "uploads/httpd.jpg").
bool isAbsoluteImageURL(const QString &value);
QString imageURLFromBackendValue(const QString &value);
