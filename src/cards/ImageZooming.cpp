/*
 * Implements the zoom delegate for a scroll view holding one image view. The image it zooms is the
 * first ImageView among the scroll view's subviews. After each zoom, any ImageView smaller than
 * the scroll view is re-centred, and a double tap picks a target scale and zooms to a rectangle
 * around the tapped point. aspectFitSize is a separate helper that scales an image size to fit
 * within bounds. A viewer calls addDoubleTapZoom once its image view is inside the scroll view.
 */
#include "cards/ImageZooming.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"

// Null when the scroll view holds no image view.
QWidget *ImageZooming::viewForZoomingInScrollView(platform::ScrollView *scrollView)
{
    for (QWidget *subview : scrollView->subviews())
        if (qobject_cast<platform::ImageView *>(subview))
            return subview;
    return nullptr;
}

void ImageZooming::scrollViewDidZoom(platform::ScrollView *scrollView)
{
    const QSizeF content = scrollView->contentSize();
    const QSizeF bounds = scrollView->size();
    // Only a direction where the content is smaller gets an offset: bounds 400 wide with content
    // 300 give an offsetX of 50 and a centre x of 50 + 150 = 200.
    const double offsetX = bounds.width() > content.width() ? (bounds.width() - content.width()) * 0.5 : 0;
    const double offsetY = bounds.height() > content.height() ? (bounds.height() - content.height()) * 0.5 : 0;
    const QPointF centre(offsetX + content.width() * 0.5, offsetY + content.height() * 0.5);
    for (QWidget *subview : scrollView->subviews()) {
        if (!qobject_cast<platform::ImageView *>(subview))
            continue;
        QRectF frame(subview->geometry());
        frame.moveCenter(centre);
        subview->move(frame.topLeft().toPoint());
    }
}

void ImageZooming::handleDoubleTap(platform::GestureRecognizer *recognizer)
{
    QWidget *imageView = recognizer->view();
    platform::ScrollView *scrollView = platform::ScrollView::superviewOf(imageView);
    if (!scrollView)
        return;
    const float doubled = float(scrollView->zoomScale()) * 2.0f;
    // With a minimum of 1 and a maximum of 3, scale 1 doubles to 2, which is not past 3, so it
    // zooms to 3. At 3 it doubles to 6, which is past 3, so it returns to 1.
    const float newScale = scrollView->maximumZoomScale() < doubled ? float(scrollView->minimumZoomScale())
                                                                    : float(scrollView->maximumZoomScale());
    // The tapped point in the image view's own coordinates is the centre of the target rectangle.
    const QPointF centre = recognizer->locationInView(imageView);
    scrollView->zoomToRect(zoomRectForScale(newScale, centre, imageView), true);
}

QRectF ImageZooming::zoomRectForScale(float scale, const QPointF &center, const QWidget *sendImgView)
{
    // A 300 x 200 view at scale 3 gives a 100 x 66.7 rectangle around the centre.
    const double width = sendImgView->width() / double(scale);
    const double height = sendImgView->height() / double(scale);
    return QRectF(center.x() - width * 0.5, center.y() - height * 0.5, width, height);
}

QSizeF ImageZooming::aspectFitSize(const QSizeF &image, const QSizeF &bounds)
{
    // An empty size on either side gives 0 x 0 rather than dividing by zero.
    if (image.isEmpty() || bounds.isEmpty())
        return QSizeF(0, 0);
    // The smaller of the two factors: the image touches the bounds in one direction and stays
    // within them in the other, whatever the orientation.
    const double factor = qMin(bounds.width() / image.width(), bounds.height() / image.height());
    // A 400 x 200 image in 300 x 300 bounds gets factors 0.75 and 1.5, takes 0.75 and becomes 300
    // x 150.
    return image * factor;
}

void ImageZooming::addDoubleTapZoom(platform::ImageView *imageView, QObject *owner)
{
    auto *tap = new platform::TapGestureRecognizer;
    tap->setNumberOfTapsRequired(2);
    // The handler runs this object's handleDoubleTap; owner is the target the recognizer is tied
    // to.
    tap->addTarget(owner, [this](platform::GestureRecognizer *recognizer) { handleDoubleTap(recognizer); });
    platform::addGestureRecognizer(imageView, tap);
}
