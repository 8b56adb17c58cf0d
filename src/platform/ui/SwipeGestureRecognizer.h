#pragma once
// Recognizes a quick drag in one of its directions (right by default, as on the phone).
// On a desktop a swipe is a drag with the left button of at least kMinimumDistance points, mostly
// along the direction; it is recognized as soon as the drag gets that far.
#include "platform/ui/GestureRecognizer.h"

#include <QFlags>

namespace platform {

class SwipeGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    enum class Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
    Q_DECLARE_FLAGS(Directions, Direction)

    static constexpr double kMinimumDistance = 30.0;

    explicit SwipeGestureRecognizer(QObject *parent = nullptr);

    Directions direction() const { return m_direction; }
    void setDirection(Directions direction) { m_direction = direction; }

protected:
    void touchBegan(const QPointF &point) override;
    void touchMoved(const QPointF &point) override;
    void touchEnded(const QPointF &point) override;

private:
    void evaluate(const QPointF &point, bool ended);

    Directions m_direction = Direction::Right;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SwipeGestureRecognizer::Directions)

} // namespace platform
