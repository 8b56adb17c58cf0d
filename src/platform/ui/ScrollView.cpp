/*
 * Scrolls and zooms a content widget that holds the subviews. m_contentOffset is kept inside the
 * bounds by clampedOffset, and layoutContent places the content at minus that offset. Every zoom
 * path, from code, pinch, trackpad or Ctrl-wheel, ends in applyZoom. applyZoom resizes the
 * delegate's zooming view at the content origin, sets the content size to match, sets the offset
 * and tells the delegate. Animated zooms step applyZoom from a QVariantAnimation, and any direct
 * zoom stops a running one first.
 */
#include "platform/ui/ScrollView.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

namespace platform {

namespace {

// superviewOf uses this name to recognise a content widget.
const char *const kContentName = "scrollContent";
// One wheel notch (120 eighths of a degree) with Ctrl zooms by about a fifth; without Ctrl it
// moves the content by this many points.
constexpr double kZoomPerWheelEighth = 1.0015;
constexpr double kPointsPerWheelNotch = 40.0;

// Gives from at t = 0 and to at t = 1.
QPointF lerp(const QPointF &from, const QPointF &to, double t)
{
    return from + (to - from) * t;
}

} // namespace

ScrollView::ScrollView(QWidget *parent) : QWidget(parent)
{
    m_content = new QWidget(this);
    m_content->setObjectName(QLatin1String(kContentName));
    grabGesture(Qt::PinchGesture);
    layoutContent();
}

// Reparenting hides a widget, so it is shown again here.
void ScrollView::addSubview(QWidget *view)
{
    view->setParent(m_content);
    view->show();
}

QList<QWidget *> ScrollView::subviews() const
{
    return m_content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// The view's parent must be a content widget, and that content's parent the scroll view.
ScrollView *ScrollView::superviewOf(const QWidget *view)
{
    QWidget *content = view ? view->parentWidget() : nullptr;
    if (!content || content->objectName() != QLatin1String(kContentName))
        return nullptr;
    return qobject_cast<ScrollView *>(content->parentWidget());
}

void ScrollView::setContentSize(const QSizeF &size)
{
    m_contentSize = size;
    // A smaller content can leave the old offset beyond the new limit.
    m_contentOffset = clampedOffset(m_contentOffset);
    layoutContent();
}

void ScrollView::setContentOffset(const QPointF &offset)
{
    m_contentOffset = clampedOffset(offset);
    layoutContent();
}

// Example: content 1000x500 in a 400x600 view gives a largest offset of 600 across and 0 down, so
// a content shorter than the view cannot scroll vertically.
QPointF ScrollView::clampedOffset(const QPointF &offset) const
{
    const double maxX = qMax(0.0, m_contentSize.width() - width());
    const double maxY = qMax(0.0, m_contentSize.height() - height());
    return QPointF(qBound(0.0, offset.x(), maxX), qBound(0.0, offset.y(), maxY));
}

// Example: a minimum of 2 with a maximum of 1 gives 2 for any scale.
double ScrollView::clampedScale(double scale) const
{
    // Limits set the wrong way round leave the minimum in force, as on the phone.
    return qMax(m_minimumZoomScale, qMin(scale, m_maximumZoomScale));
}

QWidget *ScrollView::zoomingView()
{
    ScrollViewDelegate *delegate = m_delegate.get();
    QWidget *view = delegate ? delegate->viewForZoomingInScrollView(this) : nullptr;
    // Only a direct child of the content zooms; any other view the delegate names gives no zoom.
    return view && view->parentWidget() == m_content ? view : nullptr;
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    scale = clampedScale(scale);
    // An unchanged scale starts no animation either.
    if (scale == m_zoomScale)
        return;
    if (animated) {
        if (QWidget *zooming = zoomingView()) {
            const QPointF middle(width() / 2.0, height() / 2.0);
            // Example: offset (100,0), middle (200,150), zooming view at the origin, scale 2 to 4:
            // anchor (150,75), new offset (400,150), and content point 600 = 150 × 4 is again
            // under the middle.
            const QPointF anchor = (m_contentOffset + middle - zooming->pos()) / m_zoomScale;
            animateZoom(zooming, scale, anchor * scale - middle);
        }
        return;
    }
    zoomAboutPoint(scale, QPointF(width() / 2.0, height() / 2.0));
}

void ScrollView::zoomAboutPoint(double scale, const QPointF &point)
{
    QWidget *zooming = zoomingView();
    if (!zooming)
        return;
    // A direct zoom stops any running animated zoom, so the two don't fight over the scale.
    stopZoomAnimation();
    scale = clampedScale(scale);
    // The point of the zooming view under the given point, unscaled; the zooming view lies at the
    // content's origin once zoomed.
    const QPointF anchor = (m_contentOffset + point - zooming->pos()) / m_zoomScale;
    applyZoom(zooming, scale, anchor * scale - point);
}

void ScrollView::zoomToRect(const QRectF &rect, bool animated)
{
    QWidget *zooming = zoomingView();
    if (!zooming || rect.width() <= 0 || rect.height() <= 0)
        return;
    // Example: a 400x300 view at scale 2 with the rect (200,100,200,150) gives an unscaled
    // (100,50,100,75), scale 4 and offset (400,200).
    const QRectF unscaled(rect.topLeft() / m_zoomScale, rect.size() / m_zoomScale);
    const double scale = clampedScale(qMin(width() / unscaled.width(), height() / unscaled.height()));
    const QPointF offset = unscaled.center() * scale - QPointF(width() / 2.0, height() / 2.0);
    if (animated)
        animateZoom(zooming, scale, offset);
    else {
        stopZoomAnimation();
        applyZoom(zooming, scale, offset);
    }
}

void ScrollView::applyZoom(QWidget *zooming, double scale, const QPointF &offset)
{
    // The unscaled size is recomputed only for a new view or one resized from outside. Otherwise
    // each step reuses the stored size instead of the rounded widget size.
    if (zooming != m_zoomedView || zooming->size() != m_appliedSize) {
        m_zoomedView = zooming;
        m_unscaledSize = QSizeF(zooming->size()) / m_zoomScale;
    }
    m_zoomScale = scale;
    const QSizeF scaled = m_unscaledSize * scale;
    zooming->setGeometry(QRect(QPoint(0, 0), scaled.toSize()));
    m_appliedSize = zooming->size();
    // The content size follows the scaled frame, so the offset is clamped against the new extent.
    m_contentSize = scaled;
    m_contentOffset = clampedOffset(offset);
    layoutContent();
    if (ScrollViewDelegate *delegate = m_delegate.get())
        delegate->scrollViewDidZoom(this);
}

void ScrollView::animateZoom(QWidget *zooming, double scale, const QPointF &offset)
{
    stopZoomAnimation();
    const double fromScale = m_zoomScale;
    const QPointF fromOffset = m_contentOffset;
    auto *animation = new QVariantAnimation(this);
    animation->setObjectName(QStringLiteral("zoomAnimation"));
    animation->setDuration(static_cast<int>(kZoomAnimationSeconds * 1000.0));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // If the zooming view is destroyed mid-animation, the remaining steps do nothing.
    const QPointer<QWidget> target = zooming;
    connect(animation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &value) {
        if (!target)
            return;
        const double t = value.toDouble();
        // Scale and offset move together along the eased t, so both arrive at their targets at the
        // end.
        applyZoom(target, fromScale + (scale - fromScale) * t, lerp(fromOffset, offset, t));
    });
    m_zoomAnimation = animation;
    // The animation deletes itself when stopped, which nulls m_zoomAnimation and makes
    // isZoomAnimating false.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ScrollView::stopZoomAnimation()
{
    // Stopping leaves the zoom where the animation had got to.
    if (m_zoomAnimation)
        m_zoomAnimation->stop();
}

void ScrollView::layoutContent()
{
    // The content covers at least the view, so that subviews centred in a small content show.
    const QSize size = m_contentSize.toSize().expandedTo(this->size());
    m_content->setGeometry(QRect((-m_contentOffset).toPoint(), size));
}

bool ScrollView::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        // gesture() gives null when the event carries no pinch, and the event then goes to
        // QWidget.
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            // The pinch's total factor applies to the scale it started at.
            // The mouse presses made from the touch would pan as well: a pinch ends that drag.
            if (pinch->state() == Qt::GestureStarted) {
                m_pinchStartScale = m_zoomScale;
                m_dragging = false;
            }
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAboutPoint(m_pinchStartScale * pinch->totalScaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The value is a change in factor: 0.1 zooms in by a tenth of the current scale.
            zoomAboutPoint(m_zoomScale * (1.0 + gesture->value()), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void ScrollView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        zoomAboutPoint(m_zoomScale * std::pow(kZoomPerWheelEighth, event->angleDelta().y()), event->position());
    } else {
        // Pixel deltas from trackpads are used as given; otherwise one 120-eighth notch moves 40
        // points.
        const QPointF delta = !event->pixelDelta().isNull()
            ? QPointF(event->pixelDelta())
            : QPointF(event->angleDelta()) / 120.0 * kPointsPerWheelNotch;
        // Subtracted, so wheeling down, with a negative delta, moves the content up.
        setContentOffset(m_contentOffset - delta);
    }
    event->accept();
}

void ScrollView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragStart = event->globalPosition();
    m_dragStartOffset = m_contentOffset;
    m_dragging = true;
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The content moves against the pointer's travel since the press; dragging 50 points right
    // lowers the offset by 50 across.
    setContentOffset(m_dragStartOffset - (event->globalPosition() - m_dragStart));
    event->accept();
}

void ScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A larger view lowers the largest allowed offset, so the current one is clamped again.
    m_contentOffset = clampedOffset(m_contentOffset);
    layoutContent();
}

} // namespace platform
