#pragma once
// Recognizes a press held for minimumPressDuration seconds without moving more than
// allowableMovement points. Its targets are called when it begins, on every move after that
// (Changed) and when the press ends (Ended); the state tells which.
#include "platform/ui/GestureRecognizer.h"

#include <QTimer>

namespace platform {

class LongPressGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit LongPressGestureRecognizer(QObject *parent = nullptr);

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }

protected:
    void touchBegan(const QPointF &point) override;
    void touchMoved(const QPointF &point) override;
    void touchEnded(const QPointF &point) override;
    void touchCancelled() override;

private:
    void pressHeld();

    double m_minimumPressDuration = 0.5;
    double m_allowableMovement = 10.0;
    QTimer m_timer;
};

} // namespace platform
