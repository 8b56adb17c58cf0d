#pragma once
// The picture under a square frame: dragging moves the picture, the wheel (or zoomTo) zooms it.
// The picture always covers the frame, so every crop is a full square of the picture's pixels.
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>

namespace platform {

class ImageCropView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMaximumZoom = 5.0;
    static constexpr int kFrameMargin = 16;

    explicit ImageCropView(const QImage &image, QWidget *parent = nullptr);

    // 1 shows the picture's shorter side across the frame; more shows less of it, larger.
    double zoomScale() const { return m_zoom; }
    void zoomTo(double zoom);
    // Moves the picture by a distance in the view's points, as a drag does.
    void moveBy(const QPointF &delta);

    // The frame in the view's points, and the part of the picture under it in the picture's pixels.
    QRect frameRect() const;
    QRect cropRect() const;
    QImage croppedImage() const;

signals:
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double pointsPerPixel() const;
    void keepFrameCovered();

    QImage m_image;
    double m_zoom = 1.0;
    QPointF m_centre;   // the picture's point under the frame's centre, in its pixels
    QPointF m_lastDrag;
};

} // namespace platform
