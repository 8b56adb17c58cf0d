/*
 * Builds BackendCall values. The factories take their requests from the shared DataStoreClass
 * builder, and each chained setter stores one option or handler and returns the same object. start
 * hands a copy to a new BackendCallRun, which sends and handles the answer. The off-main-thread
 * size threshold is one file-wide value that tests may change.
 */
#include "core/net/BackendCall.h"

#include "core/net/BackendCallRun.h"
#include "core/net/DataStoreClass.h"

namespace {
// About 15,000 rows of a connection list, which take well under a frame's worth of stops to read.
constexpr qsizetype kOffMainThreadBytes = 4 * 1024 * 1024;
// Starts at the default; only setOffMainThreadBytesForTesting changes it.
qsizetype offMainThreadFrom = kOffMainThreadBytes;
} // namespace

qsizetype BackendCall::offMainThreadBytes()
{
    return offMainThreadFrom;
}

void BackendCall::setOffMainThreadBytesForTesting(qsizetype bytes)
{
    // A negative size restores the 4 MiB default. Zero sends every answer that has a preparation
    // off the main thread, since any size is at least 0.
    offMainThreadFrom = bytes < 0 ? kOffMainThreadBytes : bytes;
}

BackendCall::BackendCall(QWidget *view, platform::URLRequest request) : m_view(view), m_request(std::move(request)) {}

BackendCall BackendCall::get(QWidget *view, const QString &pathWithQuery)
{
    return BackendCall(view, DataStoreClass::sharedInstance().gettingURLRequest_GET(pathWithQuery));
}

BackendCall BackendCall::post(QWidget *view, const QString &path, const QString &formBody)
{
    return BackendCall(view, DataStoreClass::sharedInstance().FormDataRequest_POST_withParameters(formBody, path));
}

BackendCall BackendCall::upload(QWidget *view, const QString &path, const QJsonObject &parts, const QImage &image,
                                const QString &imageKey)
{
    return BackendCall(view,
                       DataStoreClass::sharedInstance().SingleImageUpload_WithParameters(parts, image, path, imageKey));
}

BackendCall &BackendCall::label(const QString &format)
{
    m_label = format;
    return *this;
}

BackendCall &BackendCall::retryTag(const QString &tag)
{
    m_retryTag = tag;
    return *this;
}

BackendCall &BackendCall::overlay(OverlayHide when)
{
    m_overlayHide = when;
    return *this;
}

BackendCall &BackendCall::showOverlay(bool show)
{
    m_showOverlay = show;
    return *this;
}

BackendCall &BackendCall::prepareOffMainThread(Handler preparer)
{
    m_prepare = std::move(preparer);
    return *this;
}

BackendCall &BackendCall::onSuccess(Handler handler)
{
    m_success = std::move(handler);
    return *this;
}

BackendCall &BackendCall::onFailure(Handler handler)
{
    m_failure = std::move(handler);
    return *this;
}

BackendCall &BackendCall::onTransportError(std::function<void()> handler)
{
    m_transportError = std::move(handler);
    return *this;
}

void BackendCall::start()
{
    // A view that was null at construction, or has since been destroyed, leaves m_view null:
    // nothing is sent and no handler runs.
    if (!m_view)
        return;
    (new BackendCallRun(*this))->start();
}
