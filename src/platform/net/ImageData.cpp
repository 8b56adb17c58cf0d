/*
 * Checks picture URLs, starts guarded GETs and decodes picture bytes at a bounded size. get() is
 * the one place requests are built, and loadSynchronously() runs it inside a local event loop.
 * decode() calls coveringSize() twice: first on the size the header announces, so the reader can
 * decode smaller, then on the real original, to scale down whatever still came out too large.
 */
#include "platform/net/ImageData.h"

#include "platform/net/ReplyBounds.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtMath>
#include <cmath>

namespace platform {

bool ImageData::isAllowedURL(const QUrl &url)
{
    // The scheme is lowercased first, so "HTTPS" passes.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QNetworkReply *ImageData::get(QNetworkAccessManager &manager, const QUrl &url, int silenceTimeoutMs)
{
    // Any user name or password written in the URL is dropped before the request is built.
    QNetworkRequest request(url.adjusted(QUrl::RemoveUserInfo));
    request.setTransferTimeout(silenceTimeoutMs);
    // Nothing a server says is ever sent back: no cookies, no stored credentials.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Under this policy a redirect waits for redirectAllowed(); the handler below either emits it
    // or aborts the reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (isAllowedURL(target) && target.userInfo().isEmpty())
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    boundReply(reply, kMaximumBytes, kDeadlineMs);
    return reply;
}

std::optional<QByteArray> ImageData::loadSynchronously(const QUrl &url, int timeoutMs)
{
    if (!isAllowedURL(url))
        return std::nullopt;
    QNetworkAccessManager manager;
    QNetworkReply *reply = get(manager, url, timeoutMs);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished has emitted finished() before the connect, so exec() would
    // never return.
    if (!reply->isFinished())
        loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    const QByteArray bytes = ok ? reply->readAll() : QByteArray();
    reply->deleteLater();
    if (!ok)
        return std::nullopt;
    return bytes;
}

QSize ImageData::coveringSize(const QSize &original, const QSize &pixels)
{
    if (original.isEmpty())
        return original;
    // The larger ratio wins so both sides cover: 1000x500 with pixels 200x200 gives max(0.2, 0.4)
    // = 0.4, so the result is 400x200.
    double scale = pixels.isEmpty()
                       ? 1.0
                       : qMax(double(pixels.width()) / original.width(), double(pixels.height()) / original.height());
    const double area = double(original.width()) * original.height();
    scale = qMin(scale, std::sqrt(double(kMaximumDecodePixels) / area));
    if (scale >= 1.0)
        return original;
    // Rounding up keeps each side from falling below the pixels asked for; qBound keeps it between
    // 1 and the original side.
    return QSize(qBound(1, qCeil(original.width() * scale), original.width()),
                 qBound(1, qCeil(original.height() * scale), original.height()));
}

QImage ImageData::decode(const QByteArray &bytes, const QSize &pixels, QSize *originalSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A format that announces no size gives an invalid QSize, which coveringSize() returns as it
    // is, so no scaled size is set.
    const QSize announced = reader.size();
    const QSize target = coveringSize(announced, pixels);
    if (target != announced)
        reader.setScaledSize(target); // formats that can decode smaller do
    QImage image;
    if (!reader.read(&image))
        return QImage();
    const QSize original = announced.isValid() ? announced : image.size();
    if (originalSize)
        *originalSize = original;
    // Scales down what the reader left too large, including pictures whose size was only known
    // after reading.
    const QSize covering = coveringSize(original, pixels);
    if (image.width() > covering.width() || image.height() > covering.height())
        image = image.scaled(covering, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace platform
