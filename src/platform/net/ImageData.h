#pragma once
// Loading picture bytes from the network, and decoding them. Only http and https URLs are fetched
// (never file:, qrc: or data:), the request carries no credentials, and a redirect is followed
// only to such a URL without a user name or password. A body is limited in size and time.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

class ImageData
{
public:
    // Far above any photo, so that only a broken or hostile server meets them.
    static constexpr qint64 kMaximumBytes = 16 * 1024 * 1024;
    static constexpr int kDeadlineMs = 60000;
    static constexpr int kSilenceTimeoutMs = 30000;
    // No decode holds more pixels than this (32 MB at 4 bytes a pixel), however large the
    // picture or the view: a zoom viewer's largest zoom of a card stays sharp within it.
    static constexpr qint64 kMaximumDecodePixels = 8 * 1024 * 1024;

    static bool isAllowedURL(const QUrl &url);
    // A GET of an allowed URL under the rules above; the reply fails past the limits.
    static QNetworkReply *get(QNetworkAccessManager &manager, const QUrl &url, int silenceTimeoutMs = kSilenceTimeoutMs);
    // Blocks the caller (running the event loop) until the bytes arrive; nothing on failure.
    static std::optional<QByteArray> loadSynchronously(const QUrl &url, int timeoutMs = kSilenceTimeoutMs);

    // The size a picture of the original size is decoded at so that it still covers the given
    // pixels in both directions (every content mode then draws it without enlarging): the original
    // itself when it is no larger, or when no pixels are given; never more than
    // kMaximumDecodePixels, proportions kept.
    static QSize coveringSize(const QSize &original, const QSize &pixels);
    // Decodes the bytes at the covering size; null when they are no picture.
    static QImage decode(const QByteArray &bytes, const QSize &pixels = QSize(), QSize *originalSize = nullptr);
};

} // namespace platform
