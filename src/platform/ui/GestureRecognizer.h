#pragma once
// A gesture recognizer as the phone has them, driven by the mouse on a desktop: attached to a view
// (addGestureRecognizer), it watches presses, drags and releases that start on the view or any of
// its subviews, and calls its targets' actions when it recognizes its gesture. Once one recognizer
// has taken a press, no other one recognizes anything in it; swipes and long presses also take the
// rest of the press away from the controls under it (no button click, no row tap after them).
#include "platform/foundation/TargetActions.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace platform {

class GestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr State Recognized = State::Ended;
    using Action = TargetActions<GestureRecognizer>::Action;

    explicit GestureRecognizer(QObject *parent = nullptr);
    ~GestureRecognizer() override;

    // Adding a target that is already there replaces its action: one call per gesture.
    void addTarget(QObject *target, Action action);
    void removeTarget(QObject *target);

    QWidget *view() const { return m_view; }
    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The gesture's latest point in the coordinates of the view.
    QPointF locationInView(QWidget *view) const;

protected:
    // Points are global; the press is the start of a new touch.
    virtual void touchBegan(const QPointF &point) = 0;
    virtual void touchMoved(const QPointF &point) = 0;
    virtual void touchEnded(const QPointF &point) = 0;
    // The touch is over for this recognizer without a gesture (another one took it).
    virtual void touchCancelled() {}

    QPointF startPoint() const { return m_start; }
    bool isTracking() const { return m_tracking; }

    // Began, Changed and Ended call the targets. Recognizing first takes the touch, and fails
    // when another recognizer holds it.
    void setState(State state);
    // Takes the rest of the touch from the views under the gesture.
    void cancelTouchesInView();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend void addGestureRecognizer(QWidget *view, GestureRecognizer *recognizer);
    bool claimTouch();
    void stopTracking();

    QPointer<QWidget> m_view;
    TargetActions<GestureRecognizer> m_targets;
    State m_state = State::Possible;
    bool m_enabled = true;
    bool m_tracking = false;
    bool m_swallowing = false;
    quint64 m_touch = 0;
    QPointF m_start;
    QPointF m_current;
    QPointer<QWidget> m_pressReceiver;
    // The last mouse event seen: a press passed on to a parent view arrives once per view.
    int m_lastType = 0;
    quint64 m_lastTimestamp = 0;
    QPointF m_lastPoint;
};

// Attaches the recognizer to the view, which owns it from then on.
void addGestureRecognizer(QWidget *view, GestureRecognizer *recognizer);

} // namespace platform
