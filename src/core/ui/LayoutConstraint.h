#pragma once
// A layout constraint's constant (a height, a width, a leading space) that code changes at run
// time, as a screen changes a constraint outlet's constant. The view that owns it listens to
// constantChanged and lays its subviews out again.
#include <QObject>

class LayoutConstraint : public QObject
{
    Q_OBJECT
public:
    explicit LayoutConstraint(double constant = 0, QObject *parent = nullptr) : QObject(parent), m_constant(constant) {}

    double constant() const { return m_constant; }
    void setConstant(double constant)
    {
        if (qFuzzyCompare(constant + 1.0, m_constant + 1.0))
            return;
        m_constant = constant;
        emit constantChanged(constant);
    }

signals:
    void constantChanged(double constant);

private:
    double m_constant;
};
