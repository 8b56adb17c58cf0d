/*
 * Gives ImageView widgets their pictures from a memory cache, then a disk cache, then the network.
 * Cache keys drop user info and fragment, so every URL that differs only in those shares one
 * entry. setImageWithURL queues each view in m_waiting under its key, and only the first view
 * queued for a key starts fetch. The reply handler decodes the bytes, stores them in memory and on
 * disk with a locally set seven-day expiry, and then hands the picture, null on failure, to every
 * queued view that still exists.
 */
#include "platform/ImageLoader.h"

#include "platform/ImageData.h"
#include "platform/ImageView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <memory>

namespace platform {

namespace {

// Pictures stay on disk for a week, like the phone loader's cache, whatever the server says.
constexpr int kDiskCacheDays = 7;
// The memory cache's total cost limit, 64 MiB; remember() computes each picture's cost.
constexpr qsizetype kMemoryCacheBytes = 64 * 1024 * 1024;
constexpr int kTransferTimeoutMs = 30000;

// A QPointer, so if the shared loader is deleted along with its parent application object,
// shared() builds a new one instead of returning a dangling reference.
QPointer<ImageLoader> &sharedLoader()
{
    static QPointer<ImageLoader> loader;
    return loader;
}

QString defaultDiskCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

// A null pixmap marks bytes that cannot be decoded; callers treat it as a failed load.
QPixmap decode(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return QPixmap();
    return QPixmap::fromImage(image);
}

} // namespace

ImageLoader &ImageLoader::shared()
{
    if (!sharedLoader())
        sharedLoader() = new ImageLoader(defaultDiskCacheFolder(), QCoreApplication::instance());
    return *sharedLoader();
}

void ImageLoader::resetSharedForTesting(const QString &diskCacheFolder)
{
    // The old loader's destructor detaches its running replies before the new loader takes its
    // place.
    delete sharedLoader().data();
    sharedLoader() = new ImageLoader(diskCacheFolder, QCoreApplication::instance());
}

ImageLoader::ImageLoader(const QString &diskCacheFolder, QObject *parent)
    : QObject(parent), m_disk(new QNetworkDiskCache(this)), m_memory(kMemoryCacheBytes)
{
    // Creates the folder and any missing parents; a folder that already exists is left as it is.
    QDir().mkpath(diskCacheFolder);
    m_disk->setCacheDirectory(diskCacheFolder);
    // Redirects are followed, except any from https to http.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// m_network is destroyed after this body runs, and aborting its replies emits finished.
// Disconnecting here keeps those handlers from running against a half-destroyed loader.
ImageLoader::~ImageLoader()
{
    // Replies still running are aborted as the network manager goes; their ends are not ours.
    for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>())
        reply->disconnect(this);
}

QUrl ImageLoader::cacheKey(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

void ImageLoader::setImageWithURL(ImageView *view, const QUrl &url, const QPixmap &placeholder)
{
    if (!view)
        return;
    // A URL that is not allowed shows the placeholder and never touches either cache.
    if (!ImageData::isAllowedURL(url)) {
        view->setImage(placeholder);
        return;
    }
    const QUrl key = cacheKey(url);
    const QPixmap cached = cachedImage(key);
    if (!cached.isNull()) {
        view->setImage(cached);
        return;
    }
    // beginLoad is given the same key that finishLoad will later carry for this load.
    view->beginLoad(key, placeholder);
    QList<QPointer<ImageView>> &waiting = m_waiting[key];
    // A non-empty list means a request for this key is already running, so the view joins it
    // instead of starting another.
    const bool alreadyLoading = !waiting.isEmpty();
    waiting << view;
    if (!alreadyLoading)
        fetch(key);
}

QPixmap ImageLoader::cachedImage(const QUrl &url)
{
    const QUrl key = cacheKey(url);
    if (const QPixmap *image = m_memory.object(key))
        return *image;

    const QNetworkCacheMetaData meta = m_disk->metaData(key);
    if (!meta.isValid())
        return QPixmap();
    // Entries with no expiry date are kept. Expired entries, and entries that cannot be read or
    // decoded, are removed so they are not served again.
    if (meta.expirationDate().isValid() && meta.expirationDate() < QDateTime::currentDateTimeUtc()) {
        m_disk->remove(key);
        return QPixmap();
    }
    std::unique_ptr<QIODevice> data(m_disk->data(key));
    const QPixmap image = data ? decode(data->readAll()) : QPixmap();
    if (image.isNull()) {
        m_disk->remove(key);
        return QPixmap();
    }
    // A disk hit is promoted to memory so the next lookup skips the disk.
    remember(key, image);
    return image;
}

void ImageLoader::clearMemory()
{
    m_memory.clear();
}

void ImageLoader::fetch(const QUrl &key)
{
    QNetworkRequest request(key);
    request.setTransferTimeout(kTransferTimeoutMs);
    // The request skips any cache on the network manager; m_disk is written only by the reply
    // handler below.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Nothing the loader learns is ever sent back: no cookies, no stored credentials.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        // Deferred, because deleting a reply inside its own finished signal is not allowed.
        reply->deleteLater();
        QPixmap image;
        if (reply->error() == QNetworkReply::NoError) {
            const QByteArray bytes = reply->readAll();
            image = decode(bytes);
            if (!image.isNull()) {
                remember(key, image);
                QNetworkCacheMetaData meta;
                meta.setUrl(key);
                meta.setSaveToDisk(true);
                meta.setLastModified(QDateTime::currentDateTimeUtc());
                meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(kDiskCacheDays));
                // prepare can return null, and then the picture is held in memory only.
                if (QIODevice *device = m_disk->prepare(meta)) {
                    device->write(bytes);
                    m_disk->insert(device);
                }
            }
        }
        // take() empties the entry, so a later request for this key starts a fresh fetch; each
        // queued view hears once, even on failure.
        const QList<QPointer<ImageView>> waiting = m_waiting.take(key);
        for (const QPointer<ImageView> &view : waiting) {
            if (view)
                view->finishLoad(key, image);
        }
    });
}

void ImageLoader::remember(const QUrl &key, const QPixmap &image)
{
    // Estimated cost is width times height times bytes per pixel, with at least 1 byte per pixel.
    // A 100 by 50 picture at depth 32 costs 5000 × 4 = 20000; a 1-bit picture costs 5000.
    const qsizetype bytes = qsizetype(image.width()) * image.height() * qMax(1, image.depth() / 8);
    // The minimum cost of 1 keeps an empty picture from being inserted at zero cost.
    m_memory.insert(key, new QPixmap(image), qMax<qsizetype>(1, bytes));
}

} // namespace platform
