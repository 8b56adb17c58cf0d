/*
 * Fetches the bytes behind an http or https URL that has a host, blocking the caller by running a
 * local event loop until the reply finishes.
 */
#include "platform/ImageData.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace platform {

bool ImageData::isAllowedURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<QByteArray> ImageData::loadSynchronously(const QUrl &url, int timeoutMs)
{
    // A rejected URL returns before any network object is created.
    if (!isAllowedURL(url))
        return std::nullopt;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // If no data moves for timeoutMs, the reply is aborted, which finishes it with an error and
    // ends the loop below.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    if (!ok)
        return std::nullopt;
    return bytes;
}

} // namespace platform
