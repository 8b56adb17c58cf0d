#pragma once
// An on/off switch as the phone has it. Its action (valueChanged, or a button target) fires only
// when a person flips it; setOn from code changes the value and the look and fires nothing.
#include <QAbstractButton>

class QVariantAnimation;

namespace platform {

class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);

    QSize sizeHint() const override { return QSize(51, 31); }

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void moveKnob(bool animated);

    double m_knob = 0.0; // 0 off … 1 on
    QVariantAnimation *m_animation;
};

} // namespace platform
