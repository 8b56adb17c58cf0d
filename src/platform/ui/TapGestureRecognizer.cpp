/*
 * Counts taps toward the required number: a touch continues or restarts a series, moving too far
 * or a cancel fails it, and the last required tap ends the gesture.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <QApplication>
#include <QLineF>

namespace platform {

TapGestureRecognizer::TapGestureRecognizer(QObject *parent) : GestureRecognizer(parent) {}

void TapGestureRecognizer::touchBegan(const QPointF &point)
{
    // The next tap of a series comes soon and close to the first one, or the series starts over.
    const bool continues = m_taps > 0 && m_sinceLastTap.isValid()
        && m_sinceLastTap.elapsed() <= QApplication::doubleClickInterval()
        && QLineF(m_firstPoint, point).length() <= 2 * kAllowableMovement;
    // A touch more than 20 points (2 × kAllowableMovement) from the series' first point restarts
    // the series.
    if (!continues) {
        m_taps = 0;
        m_firstPoint = point;
    }
}

void TapGestureRecognizer::touchMoved(const QPointF &point)
{
    if (QLineF(startPoint(), point).length() > kAllowableMovement) {
        m_taps = 0;
        setState(State::Failed);
    }
}

void TapGestureRecognizer::touchEnded(const QPointF &point)
{
    Q_UNUSED(point)
    ++m_taps;
    if (m_taps < m_tapsRequired) {
        // This starts the timer that touchBegan checks when the next tap comes.
        m_sinceLastTap.start();
        return;
    }
    m_taps = 0;
    setState(State::Ended);
}

void TapGestureRecognizer::touchCancelled()
{
    m_taps = 0;
    setState(State::Failed);
}

} // namespace platform
