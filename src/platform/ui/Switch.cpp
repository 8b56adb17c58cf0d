/*
 * Draws a checkable button as a rounded track with a sliding knob. The value m_knob, from 0 to 1,
 * sets both the knob's position and how much on colour fills the track; a QVariantAnimation moves
 * it between the two ends. A click animates the knob and emits valueChanged, while setOn only sets
 * the checked state and moves the knob.
 */
#include "platform/ui/Switch.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace platform {

namespace {

const QColor kOnColor(52, 199, 89);
const QColor kOffBorder(229, 229, 234);
constexpr int kAnimationMs = 250;

} // namespace

Switch::Switch(QWidget *parent) : QAbstractButton(parent), m_animation(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The switch starts at its 51 by 31 hint without waiting for a layout.
    resize(sizeHint());
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Each animation step stores the knob's place and repaints.
        m_knob = value.toDouble();
        update();
    });
    // clicked comes only from a person (mouse or keyboard), never from setChecked.
    connect(this, &QAbstractButton::clicked, this, [this](bool on) {
        // The checked state has already flipped when clicked arrives, so the knob heads for the
        // new value.
        moveKnob(true);
        emit valueChanged(on);
    });
}

void Switch::setOn(bool on, bool animated)
{
    // Setting the current value again leaves any running animation alone.
    if (on == isChecked())
        return;
    setChecked(on);
    moveKnob(animated);
}

void Switch::moveKnob(bool animated)
{
    const double target = isChecked() ? 1.0 : 0.0;
    // Stopping first lets a flip during an animation start from where the knob is now.
    m_animation->stop();
    // A hidden switch jumps straight to its end, as no one would see the movement.
    if (animated && isVisible()) {
        m_animation->setStartValue(m_knob);
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        m_knob = target;
        update();
    }
}

void Switch::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    // A one pixel inset keeps the 1.5 wide border from being clipped at the edges.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    // The track fills with the on colour as the knob moves over.
    QColor fill = kOnColor;
    // Example: halfway, at 0.5, the green is half transparent over the white track.
    fill.setAlphaF(float(m_knob));
    painter.setPen(QPen(kOffBorder, 1.5));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(track, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const double diameter = track.height() - 4;
    // At the default size the track is 49 by 29 and the knob 25 across, so x runs from 3 at 0 to
    // 23 at 1, keeping a 2 pixel gap at both ends.
    const double x = track.left() + 2 + m_knob * (track.width() - diameter - 4);
    const QRectF knob(x, track.top() + 2, diameter, diameter);
    // A faint copy one pixel lower acts as the knob's shadow.
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawEllipse(knob.translated(0, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

} // namespace platform
