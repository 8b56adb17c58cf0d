#pragma once
// Recognizes numberOfTapsRequired taps in a row on the same spot (a double tap with 2). Taps leave
// the controls under them alone: a button under a tap still gets its click.
#include "platform/ui/GestureRecognizer.h"

#include <QElapsedTimer>

namespace platform {

class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    static constexpr double kAllowableMovement = 10.0;

    explicit TapGestureRecognizer(QObject *parent = nullptr);

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = qMax(1, taps); }

protected:
    void touchBegan(const QPointF &point) override;
    void touchMoved(const QPointF &point) override;
    void touchEnded(const QPointF &point) override;
    void touchCancelled() override;

private:
    int m_tapsRequired = 1;
    int m_taps = 0;
    QPointF m_firstPoint;
    QElapsedTimer m_sinceLastTap;
};

} // namespace platform
