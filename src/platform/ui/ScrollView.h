#pragma once
// A scroll view that zooms, as the phone has it: its subviews lie on a content of contentSize,
// shifted by contentOffset; the view its delegate names in viewForZoomingInScrollView scales
// between the zoom limits. Zooming comes from code (zoomScale, zoomToRect), from a pinch (a touch
// pinch, a trackpad pinch, or Ctrl with the wheel, each about the point under it), and the wheel
// and a mouse drag move the content. The delegate hears scrollViewDidZoom after every zoom step.
#include "platform/foundation/WeakDelegate.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QVariantAnimation;

namespace platform {

class ScrollView;

class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    // The subview that scales; none: the scroll view does not zoom.
    virtual QWidget *viewForZoomingInScrollView(ScrollView *scrollView)
    {
        Q_UNUSED(scrollView) return nullptr;
    }
    virtual void scrollViewDidZoom(ScrollView *scrollView) { Q_UNUSED(scrollView) }
};

class ScrollView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kZoomAnimationSeconds = 0.3;

    explicit ScrollView(QWidget *parent = nullptr);

    ScrollViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ScrollViewDelegate *delegate) { m_delegate = delegate; }

    // Subviews live on the content: their frames are in content coordinates.
    void addSubview(QWidget *view);
    QList<QWidget *> subviews() const;
    // The scroll view whose subview the view is; nullptr when it is none's.
    static ScrollView *superviewOf(const QWidget *view);

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    // The content point at the view's top left; kept within the content (0 where the content is
    // smaller than the view).
    QPointF contentOffset() const { return m_contentOffset; }
    void setContentOffset(const QPointF &offset);

    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }
    double zoomScale() const { return m_zoomScale; }
    // Clamped to the limits; the point at the middle of the view stays in place.
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that the rectangle, in the zooming view's coordinates as it shows now, just fits
    // the view (within the limits), and centres it.
    void zoomToRect(const QRectF &rect, bool animated);
    bool isZoomAnimating() const { return !m_zoomAnimation.isNull(); }

    // Zooms to the scale (clamped) keeping the point of the view under it in place.
    void zoomAboutPoint(double scale, const QPointF &point);

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *zoomingView();
    double clampedScale(double scale) const;
    QPointF clampedOffset(const QPointF &offset) const;
    // Scales the zooming view to the scale at the content's origin, sets the content size to its
    // frame and the offset, and tells the delegate.
    void applyZoom(QWidget *zooming, double scale, const QPointF &offset);
    void animateZoom(QWidget *zooming, double scale, const QPointF &offset);
    void stopZoomAnimation();
    void layoutContent();

    WeakDelegate<ScrollViewDelegate> m_delegate;
    QWidget *m_content = nullptr;
    QSizeF m_contentSize;
    QPointF m_contentOffset;
    double m_minimumZoomScale = 1.0;
    double m_maximumZoomScale = 1.0;
    double m_zoomScale = 1.0;
    // The zooming view's size at scale 1, and the size it was given last: a view resized from
    // outside since then starts a new unscaled size.
    QPointer<QWidget> m_zoomedView;
    QSizeF m_unscaledSize;
    QSize m_appliedSize;
    QPointer<QVariantAnimation> m_zoomAnimation;
    double m_pinchStartScale = 1.0;
    bool m_dragging = false;
    QPointF m_dragStart;
    QPointF m_dragStartOffset;
};

} // namespace platform
