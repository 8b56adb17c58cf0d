#pragma once
// What the phone's views carry beyond a QWidget: a tag, a layer with corner radius, border and
// shadow, frame animations, and rendering to a PNG. Any QWidget serves as a view.
#include <QColor>
#include <QEasingCurve>
#include <QPointF>
#include <QRect>
#include <QString>

class QWidget;

namespace platform {

struct Layer
{
    double cornerRadius = 0;
    QColor borderColor = Qt::black;
    double borderWidth = 0;
    QColor shadowColor = Qt::black;
    QPointF shadowOffset = QPointF(0, -3);
    double shadowRadius = 3;
    float shadowOpacity = 0;
    bool masksToBounds = false;
    QColor backgroundColor;   // invalid: the widget's own background
};

// The layer of a view (created on first use); change it and call applyLayer() to show it.
Layer &layerOf(QWidget *view);
const Layer *existingLayerOf(const QWidget *view);
void applyLayer(QWidget *view);
void setBackgroundColor(QWidget *view, const QColor &color);

void setTag(QWidget *view, int tag);
int tagOf(const QWidget *view);
// The view itself or its first descendant (breadth-first) with the tag; nullptr when none.
QWidget *viewWithTag(QWidget *root, int tag);

// Moves the view to the frame over the duration, as the platform's view animation does: easing in
// and out unless another curve is given. The animation is a child of the view named
// "frameAnimation" while it runs.
void animateFrame(QWidget *view, const QRect &frame, double seconds,
                  const QEasingCurve &curve = QEasingCurve(QEasingCurve::InOutQuad));

// Renders the view (and its children) into a PNG file.
bool renderToPng(QWidget *view, const QString &filePath);

} // namespace platform
