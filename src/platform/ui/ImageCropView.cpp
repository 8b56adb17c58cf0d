/*
 * Shows an image under a square frame centred in the widget; at zoom 1 the image's shorter side
 * spans the frame. m_centre is the image point under the frame's centre. Drags and the wheel
 * change m_centre and m_zoom, and keepFrameCovered clamps the centre after each change so that the
 * frame never reaches past the image's edges. cropRect turns the same centre and zoom into a
 * square of pixels.
 */
#include "platform/ui/ImageCropView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

namespace platform {

ImageCropView::ImageCropView(const QImage &image, QWidget *parent)
    : QWidget(parent), m_image(image), m_centre(image.width() / 2.0, image.height() / 2.0)
{
    setMinimumSize(120, 120);
    setCursor(Qt::OpenHandCursor);
}

QRect ImageCropView::frameRect() const
{
    // At least 1. For example, a 400 × 300 widget gives a 268-point side at (66, 16).
    const int side = qMax(1, qMin(width(), height()) - 2 * kFrameMargin);
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

double ImageCropView::pointsPerPixel() const
{
    const int shorter = qMax(1, qMin(m_image.width(), m_image.height()));
    // For example, a 268-point frame over a 1000 × 800 image at zoom 2 gives 268 × 2 / 800 = 0.67
    // points per pixel.
    return frameRect().width() * m_zoom / shorter;
}

QRect ImageCropView::cropRect() const
{
    if (m_image.isNull())
        return QRect();
    const int shorter = qMin(m_image.width(), m_image.height());
    // For example, 1000 × 800 at zoom 2 gives a side of 400; a centre of (500, 400) gives left 300
    // and top 200.
    const int side = qBound(1, int(std::lround(shorter / m_zoom)), shorter);
    const int left = qBound(0, int(std::lround(m_centre.x() - side / 2.0)), m_image.width() - side);
    const int top = qBound(0, int(std::lround(m_centre.y() - side / 2.0)), m_image.height() - side);
    return QRect(left, top, side, side);
}

QImage ImageCropView::croppedImage() const
{
    return m_image.isNull() ? QImage() : m_image.copy(cropRect());
}

void ImageCropView::zoomTo(double zoom)
{
    const double bounded = qBound(1.0, zoom, kMaximumZoom);
    // A clamped value that is already set, such as more wheel at the maximum, repaints nothing and
    // emits nothing.
    if (qFuzzyCompare(bounded, m_zoom))
        return;
    m_zoom = bounded;
    keepFrameCovered();
    update();
    emit zoomChanged(m_zoom);
}

void ImageCropView::moveBy(const QPointF &delta)
{
    // Dragging right moves the picture right, so the pixel under the centre moves left; dividing
    // by the scale turns points into pixels.
    m_centre -= delta / pointsPerPixel();
    keepFrameCovered();
    update();
}

void ImageCropView::keepFrameCovered()
{
    // Half a crop side in pixels; zoom is at least 1, so both bounds stay in order.
    const double half = qMin(m_image.width(), m_image.height()) / m_zoom / 2.0;
    m_centre.setX(qBound(half, m_centre.x(), m_image.width() - half));
    m_centre.setY(qBound(half, m_centre.y(), m_image.height() - half));
}

void ImageCropView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect frame = frameRect();
    if (!m_image.isNull()) {
        const double scale = pointsPerPixel();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Applied in reverse order, these put the pixel m_centre at the frame's centre.
        painter.translate(QPointF(frame.center()) + QPointF(0.5, 0.5));
        painter.scale(scale, scale);
        painter.translate(-m_centre);
        painter.drawImage(QPointF(0, 0), m_image);
        painter.resetTransform();
    }
    // Dim what lies outside the frame, and draw the frame.
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath inside;
    inside.addRect(frame);
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void ImageCropView::mousePressEvent(QMouseEvent *event)
{
    m_lastDrag = event->position();
}

void ImageCropView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    moveBy(event->position() - m_lastDrag);
    m_lastDrag = event->position();
}

void ImageCropView::wheelEvent(QWheelEvent *event)
{
    // One notch (120) multiplies the zoom by 1.1; a notch back divides it by 1.1.
    zoomTo(m_zoom * std::pow(1.1, event->angleDelta().y() / 120.0));
    event->accept();
}

} // namespace platform
