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
#include <QThreadPool>
#include <memory>

namespace platform {

namespace {

// Pictures stay on disk for a week, like the phone loader's cache, whatever the server says.
constexpr int kDiskCacheDays = 7;

QPointer<ImageLoader> &sharedLoader()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static auto *const loader = new QPointer<ImageLoader>;
    return *loader;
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
    if (const std::optional<Decoded> found = inMemory(key, view->decodePixelSize())) {
        view->showLoaded(key, found->image, found->original, this);
        return;
    }
    // A smaller decode in memory shows until the larger one is ready.
    const Decoded *smaller = m_memory.object(key);
    view->beginLoad(key, smaller ? smaller->image : placeholder);
    QList<QPointer<ImageView>> &waiting = m_waiting[key];
    const bool alreadyLoading = !waiting.isEmpty();
    waiting << view;
    if (alreadyLoading)
        return;
    if (const std::optional<QByteArray> bytes = onDisk(key))
        decodeForWaiting(key, *bytes, false);
    else
        fetch(key);
}

QPixmap ImageLoader::cachedImage(const QUrl &url, const QSize &pixels)
{
    const std::optional<Decoded> found = cached(cacheKey(url), pixels.isEmpty() ? ImageView::screenPixelSize() : pixels);
    return found ? found->image : QPixmap();
}

std::optional<ImageLoader::Decoded> ImageLoader::inMemory(const QUrl &key, const QSize &pixels)
{
    if (const Decoded *decoded = m_memory.object(key); decoded && covers(*decoded, pixels))
        return *decoded;
    return std::nullopt;
}

std::optional<QByteArray> ImageLoader::onDisk(const QUrl &key)
{
    const QNetworkCacheMetaData meta = m_disk->metaData(key);
    if (!meta.isValid())
        return std::nullopt;
    if (meta.expirationDate().isValid() && meta.expirationDate() < QDateTime::currentDateTimeUtc()) {
        m_disk->remove(key);
        return std::nullopt;
    }
    std::unique_ptr<QIODevice> data(m_disk->data(key));
    if (!data || data->size() > ImageData::kMaximumBytes) {
        m_disk->remove(key);
        return std::nullopt;
    }
    return data->readAll();
}

std::optional<ImageLoader::Decoded> ImageLoader::cached(const QUrl &key, const QSize &pixels)
{
    if (const std::optional<Decoded> found = inMemory(key, pixels))
        return found;
    // Not in memory, or decoded smaller than asked for now: decode the bytes on disk again.
    const std::optional<QByteArray> bytes = onDisk(key);
    if (!bytes)
        return std::nullopt;
    Decoded decoded;
    decoded.image = QPixmap::fromImage(ImageData::decode(*bytes, pixels, &decoded.original));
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
        if (reply->error() == QNetworkReply::NoError)
            decodeForWaiting(key, reply->readAll(), true);
        else
            finishDecode(key, QImage(), QSize(), true, QByteArray());
    });
}

void ImageLoader::decodeForWaiting(const QUrl &key, const QByteArray &bytes, bool fromNetwork)
{
    // One decode serves every view waiting, at the most pixels any of them shows (a view that
    // joins it later and needs more gets a decode of its own when it ends).
    QSize pixels;
    for (const QPointer<ImageView> &view : std::as_const(m_waiting[key]))
        if (view)
            pixels = pixels.expandedTo(view->decodePixelSize());
    if (pixels.isEmpty())
        pixels = ImageView::screenPixelSize();
    const QPointer<ImageLoader> self(this);
    QThreadPool::globalInstance()->start([self, key, bytes, pixels, fromNetwork] {
        QSize original;
        QImage image = ImageData::decode(bytes, pixels, &original);
        // In the form the screen draws, so that making the pixmap on the main thread copies nothing.
        if (!image.isNull()) {
            const QImage::Format drawn =
                image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
            image = std::move(image).convertToFormat(drawn);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, image = std::move(image), original, bytes, fromNetwork] {
                if (self)
                    self->finishDecode(key, image, original, fromNetwork, fromNetwork ? bytes : QByteArray());
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::finishDecode(const QUrl &key, const QImage &image, const QSize &original, bool fromNetwork,
                               const QByteArray &networkBytes)
{
    if (image.isNull() && !fromNetwork) {
        // Bytes on disk that are no picture (cut short, say) go, and the views waiting get the
        // server's copy; a copy that is no picture either ends the load like any failure.
        m_disk->remove(key);
        fetch(key);
        return;
    }
    const QList<QPointer<ImageView>> waiting = m_waiting.take(key);
    Decoded decoded;
    decoded.image = QPixmap::fromImage(image);
    decoded.original = original;
    if (!decoded.image.isNull()) {
        remember(key, decoded);
        if (!networkBytes.isEmpty()) {
            QNetworkCacheMetaData meta;
            meta.setUrl(key);
            meta.setSaveToDisk(true);
            meta.setLastModified(QDateTime::currentDateTimeUtc());
            meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(kDiskCacheDays));
            if (QIODevice *device = m_disk->prepare(meta)) {
                device->write(networkBytes);
                m_disk->insert(device);
            }
        }
    }
    for (const QPointer<ImageView> &view : waiting) {
        if (view)
            view->finishLoad(key, decoded.image, decoded.original, this);
    }
    // A view that joined this decode once it had started, needing more pixels, gets its own.
    for (const QPointer<ImageView> &view : waiting) {
        if (view && !decoded.image.isNull() && view->m_loadedURL == key && !covers(decoded, view->decodePixelSize()))
            setImageWithURL(view, key);
    }
}

void ImageLoader::remember(const QUrl &key, const Decoded &decoded)
{
    m_memory.insert(key, new Decoded(decoded), bytesOf(decoded.image));
}

} // namespace platform
