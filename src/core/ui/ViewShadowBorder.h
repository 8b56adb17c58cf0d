#pragma once
// Gives a view's layer its corner radius, border and shadow in one call and returns the view.
#include <QColor>
#include <QSizeF>
#include <QWidget>

QWidget *assignShdowOpacity(double opacity, QSizeF shadowOffset, const QColor &ShadowColor, double ShadowRadius,
                            double CornerRadius, const QColor &borderColor, double borderWidth, QWidget *fullView);

// The same for a button or any other kind of view, keeping its type.
template <typename View>
View *assignShdowOpacity(double opacity, QSizeF shadowOffset, const QColor &ShadowColor, double ShadowRadius,
                         double CornerRadius, const QColor &borderColor, double borderWidth, View *fullView)
{
    assignShdowOpacity(opacity, shadowOffset, ShadowColor, ShadowRadius, CornerRadius, borderColor, borderWidth,
                       static_cast<QWidget *>(fullView));
    return fullView;
}
