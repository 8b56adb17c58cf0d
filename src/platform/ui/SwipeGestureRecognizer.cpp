/*
 * Recognizes a swipe by measuring the drag from startPoint on every move and at the release. The
 * dominant axis and the sign along it give the direction. The gesture ends as soon as the drag
 * reaches kMinimumDistance straight in an allowed direction; it fails if it is crooked or goes the
 * wrong way at that distance, or if it is released short.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <QtMath>

namespace platform {

SwipeGestureRecognizer::SwipeGestureRecognizer(QObject *parent) : GestureRecognizer(parent) {}

void SwipeGestureRecognizer::touchBegan(const QPointF &point)
{
    Q_UNUSED(point)
}

void SwipeGestureRecognizer::touchMoved(const QPointF &point)
{
    evaluate(point, false);
}

void SwipeGestureRecognizer::touchEnded(const QPointF &point)
{
    evaluate(point, true);
}

void SwipeGestureRecognizer::evaluate(const QPointF &point, bool ended)
{
    const QPointF delta = point - startPoint();
    const double along = qMax(qAbs(delta.x()), qAbs(delta.y()));
    const double across = qMin(qAbs(delta.x()), qAbs(delta.y()));
    Direction moved;
    // A tie between the axes counts as horizontal.
    if (qAbs(delta.x()) >= qAbs(delta.y()))
        moved = delta.x() < 0 ? Direction::Left : Direction::Right;
    else
        moved = delta.y() < 0 ? Direction::Up : Direction::Down;

    // Mostly along one axis: at most half as far across it.
    const bool straight = across * 2 <= along;
    // Example: a delta of (40, -15) is straight (15 × 2 ≤ 40), goes Right and reaches 30, so it
    // ends; (40, 25) is not straight and fails.
    if (along >= kMinimumDistance) {
        if (straight && m_direction.testFlag(moved)) {
            setState(State::Ended);
            // Touches are cancelled only if the state did become Ended.
            if (state() == State::Ended)
                cancelTouchesInView();
        } else {
            setState(State::Failed);
        }
    } else if (ended) {
        // Short of the distance while still moving, the state stays as it is.
        setState(State::Failed);
    }
}

} // namespace platform
