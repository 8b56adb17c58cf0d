/*
 * Shows one picture on black in a zooming scroll view, with a round close button over it.
 * viewDidLoad builds the parts, lays them out and then starts the load. An event filter on the
 * root view lays everything out again on each resize. layoutComponents sizes the scroll view to
 * the view less kVerticalInset above and below and resets the zoom to 1. Every picture that
 * arrives, given or fetched, ends in fitImageView, which sizes the image view to the fitted
 * picture and centres it.
 */
#include "cards/QmImageZoom.h"

#include "platform/foundation/DebugLog.h"
#include "platform/ui/DesktopKeys.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QPushButton>

void QmImageZoom::viewDidLoad()
{
    platform::setBackgroundColor(view(), Qt::black);
    addView_components();
    // The filter goes on only once the parts exist; eventFilter also checks img_scroll before
    // laying out.
    view()->installEventFilter(this);
}

void QmImageZoom::addView_components()
{
    img_scroll = new platform::ScrollView(view());
    img_scroll->setObjectName(QStringLiteral("img_scroll"));
    img_scroll->setDelegate(this);
    img_scroll->setMaximumZoomScale(kMaximumZoom);
    img_scroll->setMinimumZoomScale(kMinimumZoom);

    // Created without a parent; addSubview places it inside the scroll view.
    zoom_imgView = new platform::ImageView;
    zoom_imgView->setObjectName(QStringLiteral("zoom_imgView"));
    zoom_imgView->setContentMode(platform::ImageView::ScaleAspectFit);
    zoom_imgView->setMaximumZoomScale(kMaximumZoom);
    img_scroll->addSubview(zoom_imgView);

    btn_close = new QPushButton(QStringLiteral("X"), view());
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_close->setCursor(Qt::PointingHandCursor);
    // A dark disc behind the white ring and "X", unseen on the black screen, keeps them visible
    // over a light picture zoomed under the button.
    btn_close->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0, 0, 0, 160); color: white; font-size: 15px;"
                                            " border: 2px solid white; border-radius: 15px; }"));
    connect(btn_close, &QPushButton::clicked, this, [this] { cancelButtonClicked(btn_close); });
    platform::markAsBackControl(btn_close); // Escape closes the viewer as "X" does
    // Keeps the button above the scroll view among the root's children, so it stays clickable over
    // a zoomed picture.
    btn_close->raise();

    // Layout comes before loading because fitImageView reads img_width, img_height and the scroll
    // view's rect.
    layoutComponents();
    loadingImages();
    addDoubleTapZoom(zoom_imgView, this);
}

void QmImageZoom::layoutComponents()
{
    img_width = float(view()->width());
    img_height = float(view()->height());
    img_scroll->setZoomScale(kMinimumZoom);
    // For a 375×667 view, the scroll view sits at y 20 and is 375×627; qMax stops a view shorter
    // than 40 from giving a negative height.
    img_scroll->setGeometry(0, kVerticalInset, int(img_width), qMax(0, int(img_height) - 2 * kVerticalInset));
    // A 30×30 button 6 px from the right edge: at width 375 it sits at x 339, y 26.
    btn_close->setGeometry(int(img_width) - 36, 26, 30, 30);
    // Until a picture is present, the image view simply fills the scroll view.
    if (zoom_imgView->image().isNull())
        zoom_imgView->setGeometry(QRect(QPoint(0, 0), img_scroll->size()));
    else
        fitImageView();
    img_scroll->setContentSize(zoom_imgView->size());
    img_scroll->setContentOffset(QPointF(0, 0));
}

void QmImageZoom::loadingImages()
{
    // A given pixmap wins and no request is made.
    if (!image.isNull()) {
        zoom_imgView->setImage(image);
        fitImageView();
        return;
    }
    if (image_url.isEmpty()) {
        platform::DebugLog::log(QStringLiteral("No image allocated..."));
        return;
    }
    zoom_imgView->setShowActivityIndicatorView(true);
    // The answer goes to this viewer's own image view only: once the viewer is closed, neither
    // is there to take it.
    const QMetaObject::Connection answer = connect(
        zoom_imgView, &platform::ImageView::loadFinished, this,
        [this](bool loaded) {
            if (loaded)
                fitImageView();
            else
                platform::DebugLog::log(QStringLiteral("The image could not be loaded: %1").arg(image_url.toString()));
        },
        Qt::SingleShotConnection);
    // setImageWithURL either starts a request, leaving the indicator shown, or finishes at once;
    // the check below tells which case happened.
    zoom_imgView->setImageWithURL(image_url);
    // A request is in flight, so the single-shot connection handles its answer.
    if (zoom_imgView->isActivityIndicatorShown())
        return;
    // Taken from the cache at once, or refused without a request.
    disconnect(answer);
    // Here the connection has been dropped so it cannot fire later, and the image view's own state
    // tells whether the picture came.
    if (!zoom_imgView->image().isNull())
        fitImageView();
    else
        platform::DebugLog::log(QStringLiteral("The image could not be loaded: %1").arg(image_url.toString()));
}

QSizeF QmImageZoom::imageWidth_height(const QSizeF &imageSize) const
{
    // The room is the view's height less both insets. For example, a 1000×500 picture in 375×627
    // fits as 375×187.5.
    return aspectFitSize(imageSize, QSizeF(img_width, img_height - 2 * kVerticalInset));
}

void QmImageZoom::fitImageView()
{
    // The zoom is reset first so that the geometry below is set in unzoomed coordinates.
    img_scroll->setZoomScale(kMinimumZoom);
    // deviceIndependentSize accounts for the pixmap's device pixel ratio, and toSize rounds the
    // fitted size to whole pixels.
    QRectF frame(QPointF(0, 0), imageWidth_height(zoom_imgView->image().deviceIndependentSize()).toSize());
    // Centred on the scroll view's own rect, whose origin is 0,0.
    frame.moveCenter(QRectF(img_scroll->rect()).center());
    zoom_imgView->setGeometry(QRect(frame.topLeft().toPoint(), frame.size().toSize()));
}

void QmImageZoom::cancelButtonClicked(QObject *sender)
{
    Q_UNUSED(sender)
    dismissViewControllerAnimated(true);
}

// A window that turns while the viewer shows gets the picture fitted anew, unzoomed.
bool QmImageZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize && img_scroll)
        layoutComponents();
    return platform::ViewController::eventFilter(watched, event);
}
