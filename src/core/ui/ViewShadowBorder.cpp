/*
 * Writes the corner radius, border and shadow settings into the view's platform layer, then
 * applies the layer once. It returns the same pointer, so callers can assign the result back.
 */
#include "core/ui/ViewShadowBorder.h"

#include "platform/ui/View.h"

QWidget *assignShdowOpacity(double opacity, QSizeF shadowOffset, const QColor &ShadowColor, double ShadowRadius,
                            double CornerRadius, const QColor &borderColor, double borderWidth, QWidget *fullView)
{
    platform::Layer &layer = platform::layerOf(fullView);
    layer.cornerRadius = CornerRadius;
    layer.borderColor = borderColor;
    layer.borderWidth = borderWidth;
    layer.shadowColor = ShadowColor;
    // The size's width and height become the shadow's x and y offset.
    layer.shadowOffset = QPointF(shadowOffset.width(), shadowOffset.height());
    layer.shadowRadius = ShadowRadius;
    // The layer stores the opacity as float.
    layer.shadowOpacity = static_cast<float>(opacity);
    platform::applyLayer(fullView);
    return fullView;
}
