/*
 * Turns a press into a long press with a single-shot timer. touchBegan starts the timer, while
 * moving too far or lifting early fails the gesture, and the timeout moves Possible to Began.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <QLineF>

namespace platform {

LongPressGestureRecognizer::LongPressGestureRecognizer(QObject *parent) : GestureRecognizer(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LongPressGestureRecognizer::pressHeld);
}

// Seconds become milliseconds, with 0.5 giving 500, and a negative duration starts the timer at 0.
void LongPressGestureRecognizer::touchBegan(const QPointF &point)
{
    Q_UNUSED(point)
    m_timer.start(qMax(0, qRound(m_minimumPressDuration * 1000.0)));
}

void LongPressGestureRecognizer::touchMoved(const QPointF &point)
{
    if (state() == State::Possible) {
        if (QLineF(startPoint(), point).length() > m_allowableMovement) {
            m_timer.stop();
            setState(State::Failed);
        }
        return;
    }
    if (state() == State::Began || state() == State::Changed)
        setState(State::Changed);
}

void LongPressGestureRecognizer::touchEnded(const QPointF &point)
{
    Q_UNUSED(point)
    m_timer.stop();
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else
        setState(State::Failed);
}

void LongPressGestureRecognizer::touchCancelled()
{
    m_timer.stop();
    if (state() == State::Possible)
        setState(State::Failed);
}

void LongPressGestureRecognizer::pressHeld()
{
    if (!isTracking() || state() != State::Possible)
        return;
    setState(State::Began);
    // Touches in the view are cancelled only while the state is still Began after setting it.
    if (state() == State::Began)
        cancelTouchesInView();
}

} // namespace platform
