#include "platform/ui/View.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QtMath>
#include <QPropertyAnimation>
#include <QQueue>
#include <QWidget>

namespace platform {

namespace {

const char *const kTagProperty = "qv_tag";

class LayerHolder : public QObject
{
public:
    explicit LayerHolder(QWidget *view) : QObject(view) { setObjectName(QStringLiteral("qv_layer")); }
    Layer layer;
    QString styleSheet;     // the sheet this layer last gave its view
    bool paintsFill = false;

    // A plain fill is painted here, as the view's paint begins, under whatever the view draws.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (paintsFill && event->type() == QEvent::Paint && layer.backgroundColor.isValid()) {
            auto *view = static_cast<QWidget *>(watched);
            QPainter painter(view);
            painter.fillRect(view->rect(), layer.backgroundColor);
        }
        return false;
    }
};

// Qt's shadow draws its view into a picture of the view's whole size on every paint: for a
// page-long panel (a card of thousands of rows) that is gigabytes and seconds. Past a few screens'
// height the shadow is drawn as a soft outline round the view, which draws itself as it is.
class LayerShadow : public QGraphicsDropShadowEffect
{
public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

protected:
    void draw(QPainter *painter) override
    {
        constexpr double kLargestPicture = 4096;
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
        if (bounds.width() <= kLargestPicture && bounds.height() <= kLargestPicture) {
            QGraphicsDropShadowEffect::draw(painter);
            return;
        }
        const int spread = qMax(1, qCeil(blurRadius() / 2));
        painter->save();
        painter->setBrush(Qt::NoBrush);
        for (int ring = spread; ring >= 1; --ring) {
            QColor ringColor = color();
            ringColor.setAlphaF(ringColor.alphaF() * (spread - ring + 1) / (spread + 1));
            painter->setPen(QPen(ringColor, 1));
            painter->drawRect(bounds.translated(offset()).adjusted(-ring + 0.5, -ring + 0.5, ring - 0.5, ring - 0.5));
        }
        painter->restore();
        drawSource(painter);
    }
};

QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

LayerHolder *holderOf(QWidget *view)
{
    auto *holder = view->findChild<LayerHolder *>(QStringLiteral("qv_layer"), Qt::FindDirectChildrenOnly);
    return holder ? holder : new LayerHolder(view);
}

} // namespace

Layer &layerOf(QWidget *view)
{
    return holderOf(view)->layer;
}

const Layer *existingLayerOf(const QWidget *view)
{
    auto *holder = view->findChild<LayerHolder *>(QStringLiteral("qv_layer"), Qt::FindDirectChildrenOnly);
    return holder ? &holder->layer : nullptr;
}

void applyLayer(QWidget *view)
{
    LayerHolder *holder = holderOf(view);
    const Layer &layer = holder->layer;
    // A plain view with only a colour needs no style sheet: a sheet puts the view and every widget
    // built under it on the style-sheet style, whose rule matching makes each of them slower to make
    // and show. Corners, borders and the colour of a control (a button's face) still need one.
    const bool plainFill = layer.cornerRadius <= 0 && layer.borderWidth <= 0
                           && view->metaObject() == &QWidget::staticMetaObject;
    if (plainFill) {
        if (!holder->paintsFill) {
            holder->paintsFill = true;
            view->installEventFilter(holder);
        }
        if (!holder->styleSheet.isEmpty() && view->styleSheet() == holder->styleSheet)
            view->setStyleSheet(QString());
        holder->styleSheet.clear();
        view->update();
    } else {
        holder->paintsFill = false;
        // A selector on the view's own name keeps the style from cascading into its children.
        if (view->objectName().isEmpty() || view->objectName().startsWith(QLatin1String("qv_view_")))
            view->setObjectName(QStringLiteral("qv_view_%1").arg(reinterpret_cast<quintptr>(view), 0, 16));
        QString css = QStringLiteral("#%1 {").arg(view->objectName());
        if (layer.backgroundColor.isValid())
            css += QStringLiteral(" background-color: %1;").arg(cssColor(layer.backgroundColor));
        if (layer.cornerRadius > 0)
            css += QStringLiteral(" border-radius: %1px;").arg(layer.cornerRadius);
        if (layer.borderWidth > 0)
            css += QStringLiteral(" border: %1px solid %2;").arg(layer.borderWidth).arg(cssColor(layer.borderColor));
        css += QStringLiteral(" }");
        view->setAttribute(Qt::WA_StyledBackground, true);
        view->setStyleSheet(css);
        holder->styleSheet = css;
    }

    if (layer.shadowOpacity > 0) {
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(view->graphicsEffect());
        if (!shadow) {
            shadow = new LayerShadow(view);
            view->setGraphicsEffect(shadow);
        }
        QColor color = layer.shadowColor;
        color.setAlphaF(color.alphaF() * layer.shadowOpacity);
        shadow->setColor(color);
        shadow->setOffset(layer.shadowOffset);
        shadow->setBlurRadius(layer.shadowRadius * 2);
    } else if (qobject_cast<QGraphicsDropShadowEffect *>(view->graphicsEffect())) {
        view->setGraphicsEffect(nullptr);
    }
}

void setBackgroundColor(QWidget *view, const QColor &color)
{
    layerOf(view).backgroundColor = color;
    applyLayer(view);
}

void setTag(QWidget *view, int tag)
{
    view->setProperty(kTagProperty, tag);
}

int tagOf(const QWidget *view)
{
    return view->property(kTagProperty).toInt();
}

QWidget *viewWithTag(QWidget *root, int tag)
{
    QQueue<QWidget *> queue;
    queue.enqueue(root);
    while (!queue.isEmpty()) {
        QWidget *view = queue.dequeue();
        if (tagOf(view) == tag)
            return view;
        for (QWidget *child : view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            queue.enqueue(child);
    }
    return nullptr;
}

void animateFrame(QWidget *view, const QRect &frame, double seconds, const QEasingCurve &curve)
{
    delete view->findChild<QPropertyAnimation *>(QStringLiteral("frameAnimation"), Qt::FindDirectChildrenOnly);
    auto *animation = new QPropertyAnimation(view, "geometry", view);
    animation->setObjectName(QStringLiteral("frameAnimation"));
    animation->setDuration(static_cast<int>(seconds * 1000.0));
    animation->setStartValue(view->geometry());
    animation->setEndValue(frame);
    animation->setEasingCurve(curve);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool renderToPng(QWidget *view, const QString &filePath)
{
    if (!view->testAttribute(Qt::WA_WState_Polished))
        view->ensurePolished();
    return view->grab().save(filePath, "PNG");
}

} // namespace platform
