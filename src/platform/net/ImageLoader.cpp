#include "platform/net/ImageLoader.h"

#include "platform/foundation/ApplicationEnd.h"
#include "platform/net/ImageData.h"
#include "platform/ui/ImageView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <memory>

namespace platform {

namespace {

// Pictures stay on disk for a week, like the phone loader's cache, whatever the server says.
constexpr int kDiskCacheDays = 7;

QPointer<ImageLoader> &sharedLoader()
{
    static QPointer<ImageLoader> loader;
    return loader;
}

QString defaultDiskCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

qsizetype bytesOf(const QPixmap &image)
{
    return qMax<qsizetype>(1, qsizetype(image.width()) * image.height() * qMax(1, image.depth() / 8));
}

} // namespace

ImageLoader &ImageLoader::shared()
{
    if (!sharedLoader()) {
        sharedLoader() = new ImageLoader(defaultDiskCacheFolder(), QCoreApplication::instance());
        deleteBeforeTheApplicationEnds(sharedLoader());
    }
    return *sharedLoader();
}

void ImageLoader::resetSharedForTesting(const QString &diskCacheFolder)
{
    delete sharedLoader().data();
    sharedLoader() = new ImageLoader(diskCacheFolder, QCoreApplication::instance());
    deleteBeforeTheApplicationEnds(sharedLoader());
}

ImageLoader::ImageLoader(const QString &diskCacheFolder, QObject *parent)
    : QObject(parent), m_disk(new QNetworkDiskCache(this)), m_memory(kMemoryCacheBytes)
{
    QDir().mkpath(diskCacheFolder);
    m_disk->setCacheDirectory(diskCacheFolder);
}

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

bool ImageLoader::covers(const Decoded &decoded, const QSize &pixels)
{
    const QSize needed = ImageData::coveringSize(decoded.original, pixels);
    return decoded.image.width() >= needed.width() && decoded.image.height() >= needed.height();
}

void ImageLoader::setImageWithURL(ImageView *view, const QUrl &url, const QPixmap &placeholder)
{
    if (!view)
        return;
    if (!ImageData::isAllowedURL(url)) {
        view->setImage(placeholder);
        return;
    }
    const QUrl key = cacheKey(url);
    if (const std::optional<Decoded> found = cached(key, view->pixelSize())) {
        view->showLoaded(key, found->image, found->original, this);
        return;
    }
    view->beginLoad(key, placeholder);
    QList<QPointer<ImageView>> &waiting = m_waiting[key];
    const bool alreadyLoading = !waiting.isEmpty();
    waiting << view;
    if (!alreadyLoading)
        fetch(key);
}

QPixmap ImageLoader::cachedImage(const QUrl &url, const QSize &pixels)
{
    const std::optional<Decoded> found = cached(cacheKey(url), pixels.isEmpty() ? ImageView::screenPixelSize() : pixels);
    return found ? found->image : QPixmap();
}

std::optional<ImageLoader::Decoded> ImageLoader::cached(const QUrl &key, const QSize &pixels)
{
    if (const Decoded *decoded = m_memory.object(key); decoded && covers(*decoded, pixels))
        return *decoded;

    // Not in memory, or decoded smaller than asked for now: decode the bytes on disk again.
    const QNetworkCacheMetaData meta = m_disk->metaData(key);
    if (!meta.isValid())
        return std::nullopt;
    if (meta.expirationDate().isValid() && meta.expirationDate() < QDateTime::currentDateTimeUtc()) {
        m_disk->remove(key);
        return std::nullopt;
    }
    std::unique_ptr<QIODevice> data(m_disk->data(key));
    Decoded decoded;
    if (data && data->size() <= ImageData::kMaximumBytes)
        decoded.image = QPixmap::fromImage(ImageData::decode(data->readAll(), pixels, &decoded.original));
    if (decoded.image.isNull()) {
        m_disk->remove(key);
        return std::nullopt;
    }
    remember(key, decoded);
    return decoded;
}

void ImageLoader::clearMemory()
{
    m_memory.clear();
}

void ImageLoader::fetch(const QUrl &key)
{
    QNetworkReply *reply = ImageData::get(m_network, key);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        const QList<QPointer<ImageView>> waiting = m_waiting.take(key);
        Decoded decoded;
        if (reply->error() == QNetworkReply::NoError) {
            // One decode serves every view waiting, at the most pixels any of them shows.
            QSize pixels;
            for (const QPointer<ImageView> &view : waiting)
                if (view)
                    pixels = pixels.expandedTo(view->pixelSize());
            const QByteArray bytes = reply->readAll();
            decoded.image = QPixmap::fromImage(
                ImageData::decode(bytes, pixels.isEmpty() ? ImageView::screenPixelSize() : pixels, &decoded.original));
            if (!decoded.image.isNull()) {
                remember(key, decoded);
                QNetworkCacheMetaData meta;
                meta.setUrl(key);
                meta.setSaveToDisk(true);
                meta.setLastModified(QDateTime::currentDateTimeUtc());
                meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(kDiskCacheDays));
                if (QIODevice *device = m_disk->prepare(meta)) {
                    device->write(bytes);
                    m_disk->insert(device);
                }
            }
        }
        for (const QPointer<ImageView> &view : waiting) {
            if (view)
                view->finishLoad(key, decoded.image, decoded.original, this);
        }
    });
}

void ImageLoader::remember(const QUrl &key, const Decoded &decoded)
{
    m_memory.insert(key, new Decoded(decoded), bytesOf(decoded.image));
}

} // namespace platform
