#pragma once
// Loading picture bytes from the network. Only http and https URLs are fetched (never file:,
// qrc: or data:), and the request carries no credentials.
#include <QByteArray>
#include <QUrl>
#include <optional>

namespace platform {

class ImageData
{
public:
    static bool isAllowedURL(const QUrl &url);
    // Blocks the caller (running the event loop) until the bytes arrive; nothing on failure.
    static std::optional<QByteArray> loadSynchronously(const QUrl &url, int timeoutMs = 30000);
};

} // namespace platform
