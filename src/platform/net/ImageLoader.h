#pragma once
// The image loader: sets an image view's picture from a URL through a memory cache and a disk
// cache (the application's cache folder), showing a placeholder meanwhile.
//
// Right after setImageWithURL the view shows the cached picture, or else the placeholder. One
// request serves every view waiting for the same URL. An answer for a view that has since been
// given another URL or picture (a reused table row) is dropped for that view, though still cached.
// Only http and https URLs are fetched; image requests carry no credentials at all (no
// "authentication" header, no cookies, no user name or password from the URL), and follow
// redirects only to such URLs (ImageData).
//
// A picture is decoded no larger than its view can show (device pixels, covering the view's bounds
// in both directions, at the view's largest zoom; the window's when the view has no size yet). The
// memory cache is bounded in bytes; a view that needs more pixels than the memory holds gets a new
// decode from the disk. Decoding runs off the main thread: only a picture found in memory shows
// before setImageWithURL returns (cachedImage still decodes from the disk at once).
#include <QCache>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <optional>

class QNetworkDiskCache;

namespace platform {

class ImageView;

class ImageLoader : public QObject
{
    Q_OBJECT
public:
    // Caches on disk under the application's cache folder, in "images".
    static ImageLoader &shared();
    explicit ImageLoader(const QString &diskCacheFolder, QObject *parent = nullptr);
    ~ImageLoader() override;

    void setImageWithURL(ImageView *view, const QUrl &url, const QPixmap &placeholder = QPixmap());

    // The cached picture of the URL (memory, then disk), covering the given pixels (none: the
    // window's); null when there is none.
    QPixmap cachedImage(const QUrl &url, const QSize &pixels = QSize());
    void clearMemory();

    // Tests give the shared loader a fresh disk cache folder (and an empty memory cache).
    static void resetSharedForTesting(const QString &diskCacheFolder);

    static constexpr qsizetype kMemoryCacheBytes = 64 * 1024 * 1024;

private:
    struct Decoded
    {
        QPixmap image;
        QSize original; // the picture's own size
    };
    static QUrl cacheKey(const QUrl &url);
    static QSize pixelsFor(const ImageView *view);
    static bool covers(const Decoded &decoded, const QSize &pixels);
    void fetch(const QUrl &key);
    // Decodes the bytes off the main thread for the views waiting for the key, then shows them;
    // bytes that came from the network are kept on disk once they prove to be a picture, and
    // bytes from the disk that are none are fetched from the network once more.
    void decodeForWaiting(const QUrl &key, const QByteArray &bytes, bool fromNetwork);
    void finishDecode(const QUrl &key, const QImage &image, const QSize &original, bool fromNetwork,
                      const QByteArray &networkBytes);
    void remember(const QUrl &key, const Decoded &decoded);
    std::optional<Decoded> cached(const QUrl &key, const QSize &pixels);
    std::optional<Decoded> inMemory(const QUrl &key, const QSize &pixels);
    // The bytes kept on disk for the key; an expired entry is removed.
    std::optional<QByteArray> onDisk(const QUrl &key);

    QNetworkAccessManager m_network;
    QNetworkDiskCache *m_disk;
    QCache<QUrl, Decoded> m_memory;
    QHash<QUrl, QList<QPointer<ImageView>>> m_waiting;
};

} // namespace platform
