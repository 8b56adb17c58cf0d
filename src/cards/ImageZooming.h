#pragma once
// The zoom rules both card image viewers share. The first image view in the scroll view is the one
// that zooms; while the zoomed image is smaller than the scroll view in a direction it stays
// centred in that direction; a double tap on the image zooms, animated and around the tapped point,
// to the maximum scale, or back to the minimum once the scale is past half the maximum.
#include "platform/ui/ScrollView.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace platform {
class GestureRecognizer;
class ImageView;
}

class ImageZooming : public platform::ScrollViewDelegate
{
public:
    QWidget *viewForZoomingInScrollView(platform::ScrollView *scrollView) override;
    void scrollViewDidZoom(platform::ScrollView *scrollView) override;

    // The action of the double-tap recognizer on an image view inside a zooming scroll view.
    void handleDoubleTap(platform::GestureRecognizer *recognizer);
    // The rectangle, in the view's coordinates, that shows the view at the scale around the centre.
    static QRectF zoomRectForScale(float scale, const QPointF &center, const QWidget *sendImgView);

    // The largest size of the image's proportions that fits within the bounds.
    static QSizeF aspectFitSize(const QSizeF &image, const QSizeF &bounds);

protected:
    // Gives the image view, already inside the scroll view, a double-tap recognizer to zoom by; it
    // acts while the owner (the viewer) lives.
    void addDoubleTapZoom(platform::ImageView *imageView, QObject *owner);
};
