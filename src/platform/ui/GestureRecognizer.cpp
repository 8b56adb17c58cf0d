#include "platform/ui/GestureRecognizer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

namespace {

// The touch (press to release) that the recognizers are looking at, shared by all of them: a
// press is a new touch, and the first recognizer to recognize a gesture in it owns it.
struct Touch
{
    quint64 serial = 0;
    quint64 pressTimestamp = 0;
    QPointF pressPoint;
    QPointer<GestureRecognizer> owner;
};

Touch &currentTouch()
{
    static Touch touch;
    return touch;
}

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

} // namespace

GestureRecognizer::GestureRecognizer(QObject *parent) : QObject(parent) {}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(QObject *target, Action action)
{
    m_targets.add(target, std::move(action));
}

void GestureRecognizer::removeTarget(QObject *target)
{
    m_targets.remove(target);
}

void GestureRecognizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled && m_tracking) {
        stopTracking();
        touchCancelled();
        if (m_state == State::Began || m_state == State::Changed)
            setState(State::Cancelled);
    }
}

QPointF GestureRecognizer::locationInView(QWidget *view) const
{
    return view ? view->mapFromGlobal(m_current) : m_current;
}

void GestureRecognizer::setState(State state)
{
    const bool recognizing = state == State::Began || (state == State::Ended && m_state == State::Possible);
    if (recognizing && !claimTouch()) {
        m_state = State::Failed;
        stopTracking();
        return;
    }
    m_state = state;
    if (state == State::Ended || state == State::Cancelled || state == State::Failed)
        m_tracking = false;
    if (state == State::Began || state == State::Changed || state == State::Ended)
        m_targets.send(this);
}

void GestureRecognizer::cancelTouchesInView()
{
    m_swallowing = true;
    // A button pressed at the start of the gesture is let go without a click.
    if (auto *button = qobject_cast<QAbstractButton *>(m_pressReceiver.data()))
        button->setDown(false);
}

bool GestureRecognizer::claimTouch()
{
    Touch &touch = currentTouch();
    if (touch.serial != m_touch || (touch.owner && touch.owner != this))
        return false;
    touch.owner = this;
    return true;
}

void GestureRecognizer::stopTracking()
{
    m_tracking = false;
}

bool GestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!isPress(type) && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (!m_enabled || !m_view || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget != m_view && !m_view->isAncestorOf(widget))
        return false;

    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF point = mouse->globalPosition();
    // A second click comes as a press and a double click at once: one press here.
    const int kind = isPress(type) ? QEvent::MouseButtonPress : type;
    if (kind == m_lastType && mouse->timestamp() == m_lastTimestamp && point == m_lastPoint)
        return m_swallowing && !isPress(type); // the same event, passed on to a parent view
    m_lastType = kind;
    m_lastTimestamp = mouse->timestamp();
    m_lastPoint = point;

    Touch &touch = currentTouch();
    if (isPress(type)) {
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (touch.pressTimestamp != mouse->timestamp() || touch.pressPoint != point || touch.serial == 0) {
            ++touch.serial;
            touch.pressTimestamp = mouse->timestamp();
            touch.pressPoint = point;
            touch.owner = nullptr;
        }
        m_touch = touch.serial;
        m_tracking = true;
        m_swallowing = false;
        m_state = State::Possible;
        m_pressReceiver = widget;
        m_start = m_current = point;
        touchBegan(point);
        return false;
    }

    const bool inTouch = m_touch == touch.serial && (mouse->buttons() & Qt::LeftButton || type == QEvent::MouseButtonRelease);
    if (!inTouch)
        return false;
    if (!m_tracking) {
        // Recognized already: the rest of the touch stays away from the views under the gesture.
        const bool swallow = m_swallowing;
        if (type == QEvent::MouseButtonRelease)
            m_swallowing = false;
        return swallow;
    }
    if (touch.owner && touch.owner != this) {
        stopTracking();
        touchCancelled();
        return false;
    }
    m_current = point;
    if (type == QEvent::MouseMove) {
        touchMoved(point);
        return m_swallowing;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    touchEnded(point);
    m_tracking = false;
    const bool swallow = m_swallowing;
    m_swallowing = false;
    return swallow;
}

void addGestureRecognizer(QWidget *view, GestureRecognizer *recognizer)
{
    recognizer->setParent(view);
    recognizer->m_view = view;
    // Events that start on a subview reach only that subview (and its parents when it ignores
    // them), so the recognizer watches them all and keeps those inside its view.
    qApp->removeEventFilter(recognizer);
    qApp->installEventFilter(recognizer);
}

} // namespace platform
