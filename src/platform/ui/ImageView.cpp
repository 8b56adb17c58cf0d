/*
 * Draws a pixmap into the widget according to its content mode and tracks a picture loaded by
 * ImageLoader. The loader calls beginLoad, then finishLoad with the URL it loaded. Only the URL
 * still pending is shown, so a view given another picture in the meantime drops the old result. A
 * deferred picture is drawn on the first image, sizeHint or paint call.
 */
#include "platform/ui/ImageView.h"

#include "platform/net/ImageData.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>

#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOption>

namespace platform {

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

QPixmap ImageView::image() const
{
    drawDeferredImage();
    return m_image;
}

void ImageView::setImage(const QPixmap &image)
{
    // Clearing m_pendingURL makes a later finishLoad for an older request return at once.
    m_pendingURL.clear();
    m_loadedURL.clear();
    setActivityIndicatorShown(false);
    m_drawImage = nullptr;
    m_image = image;
    updateGeometry();
    update();
}

void ImageView::setDeferredImage(std::function<QPixmap()> draw)
{
    // setImage clears m_drawImage, so the new function can only be stored after it.
    setImage(QPixmap());
    m_drawImage = std::move(draw);
}

void ImageView::drawDeferredImage() const
{
    if (m_drawImage)
        m_image = std::exchange(m_drawImage, nullptr)();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    update();
}

void ImageView::setImageWithURL(const QUrl &url, const QPixmap &placeholder)
{
    ImageLoader::shared().setImageWithURL(this, url, placeholder);
}

bool ImageView::isActivityIndicatorShown() const
{
    return m_indicator && !m_indicator->isHidden();
}

QSize ImageView::sizeHint() const
{
    drawDeferredImage();
    // The size is device-independent: a 200x100 pixmap at ratio 2 asks for 100x50.
    return m_image.isNull() ? QSize(0, 0) : m_image.deviceIndependentSize().toSize();
}

QSize ImageView::pixelSize() const
{
    // A view with no size yet measures as the main screen; 300x200 points at ratio 2 gives
    // 600x400.
    const QSize points = size().isEmpty() ? Window::mainScreenBounds().size() : size();
    return (QSizeF(points) * devicePixelRatioF()).toSize();
}

QSize ImageView::decodePixelSize() const
{
    // With a maximum zoom of 3, a pixel size of 600x400 becomes 1800x1200.
    return (QSizeF(pixelSize()) * m_maximumZoomScale).toSize();
}

QSize ImageView::screenPixelSize()
{
    return (QSizeF(Window::mainScreenBounds().size()) * qGuiApp->devicePixelRatio()).toSize();
}

void ImageView::beginLoad(const QUrl &url, const QPixmap &shown)
{
    m_drawImage = nullptr;
    // The given picture shows while the load runs, and no URL counts as loaded until showLoaded.
    m_image = shown;
    m_loadedURL.clear();
    m_pendingURL = url;
    setActivityIndicatorShown(m_showsActivityIndicator);
    updateGeometry();
    update();
}

void ImageView::finishLoad(const QUrl &url, const QPixmap &image, const QSize &original, ImageLoader *loader)
{
    // The view has meanwhile been given another picture (a reused row): this one is stale.
    if (m_pendingURL.isEmpty() || url != m_pendingURL)
        return;
    m_pendingURL.clear();
    setActivityIndicatorShown(false);
    if (!image.isNull())
        showLoaded(url, image, original, loader);
    // Sent for every load that was still pending, with false when no picture came.
    emit loadFinished(!image.isNull());
}

void ImageView::showLoaded(const QUrl &url, const QPixmap &image, const QSize &original, ImageLoader *loader)
{
    setImage(image);
    m_loadedURL = url;
    m_loadedOriginalSize = original;
    m_loader = loader;
}

void ImageView::setActivityIndicatorShown(bool shown)
{
    if (!shown) {
        if (m_indicator)
            m_indicator->hide();
        return;
    }
    if (!m_indicator) {
        auto *bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("activityIndicator"));
        // A range of 0 to 0 makes the bar a busy indicator with no progress value.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(40, 6);
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: #d8d8d8; border: none; border-radius: 3px; }"
                                          "QProgressBar::chunk { background: #808080; border-radius: 3px; }"));
        m_indicator = bar;
    }
    m_indicator->move((width() - m_indicator->width()) / 2, (height() - m_indicator->height()) / 2);
    m_indicator->show();
    m_indicator->raise();
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_indicator)
        m_indicator->move((width() - m_indicator->width()) / 2, (height() - m_indicator->height()) / 2);
    // Grown past what its loaded picture was decoded for: the loader decodes it again, larger.
    if (m_loader && !m_loadedURL.isEmpty()) {
        // The pixmap's pixels are compared with what the current pixel size needs. When the view
        // has outgrown them, the shown picture is passed as the placeholder for the larger load.
        const QSize needed = ImageData::coveringSize(m_loadedOriginalSize, pixelSize());
        if (m_image.width() < needed.width() || m_image.height() < needed.height())
            m_loader->setImageWithURL(this, m_loadedURL, m_image);
    }
}

void ImageView::paintEvent(QPaintEvent *)
{
    drawDeferredImage();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // Background (and the layer's style) first, as a plain widget draws it.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const Layer *layer = existingLayerOf(this);
    const QRectF bounds = rect();
    if (layer && layer->masksToBounds && layer->cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, layer->cornerRadius, layer->cornerRadius);
        painter.setClipPath(clip);
    }

    if (!m_image.isNull() && !bounds.isEmpty()) {
        QSizeF size = m_image.deviceIndependentSize();
        // A 400x200 picture in 100x100 bounds is stretched to 100x100 by fill, is 100x50 by fit,
        // and is 200x100 by aspect fill. It is centered in each case, so aspect fill loses the
        // sides past the widget.
        if (m_contentMode == ScaleToFill)
            size = bounds.size();
        else
            size.scale(bounds.size(), m_contentMode == ScaleAspectFit ? Qt::KeepAspectRatio
                                                                      : Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), size);
        target.moveCenter(bounds.center());
        painter.drawPixmap(target, m_image, QRectF(m_image.rect()));
    }

    // The layer's border lies above the picture, as on the phone.
    if (layer && layer->borderWidth > 0) {
        painter.setClipping(false);
        painter.setPen(QPen(layer->borderColor, layer->borderWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen is centered on the path, so an inset of half its width (1 for a width of 2)
        // keeps the whole border inside the bounds.
        const double inset = layer->borderWidth / 2;
        painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), layer->cornerRadius,
                                layer->cornerRadius);
    }
}

} // namespace platform
