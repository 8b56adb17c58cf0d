#pragma once
// The image loader: sets an image view's picture from a URL through a memory cache and a disk
// cache (the application's cache folder), showing a placeholder meanwhile.
//
// Right after setImageWithURL the view shows the cached picture, or else the placeholder. One
// request serves every view waiting for the same URL. An answer for a view that has since been
// given another URL or picture (a reused table row) is dropped for that view, though still cached.
// Only http and https URLs are fetched; image requests carry no credentials at all (no
// "authentication" header, no cookies, no user name or password from the URL).
#include <QCache>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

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

    // The cached picture of the URL (memory, then disk); null when there is none.
    QPixmap cachedImage(const QUrl &url);
    void clearMemory();

    // Tests give the shared loader a fresh disk cache folder (and an empty memory cache).
    static void resetSharedForTesting(const QString &diskCacheFolder);

private:
    static QUrl cacheKey(const QUrl &url);
    void fetch(const QUrl &key);
    void remember(const QUrl &key, const QPixmap &image);

    QNetworkAccessManager m_network;
    QNetworkDiskCache *m_disk;
    QCache<QUrl, QPixmap> m_memory;
    QHash<QUrl, QList<QPointer<ImageView>>> m_waiting;
};

} // namespace platform
