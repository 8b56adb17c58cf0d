/*
 * Paints a translucent near-white fill over its parent. It tracks the parent's size by filtering
 * the parent's resize events, and moves that filter to the new parent when it is reparented.
 */
#include "platform/ui/BlurView.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace platform {

namespace {

// The light style: mostly white, a touch of grey, enough see-through to hint at what is behind.
const QColor kFrost(250, 250, 250, 210);

} // namespace

BlurView::BlurView(QWidget *parent) : QWidget(parent)
{
    followParent();
}

void BlurView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), kFrost);
}

bool BlurView::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the parent matter; the event is then passed on unchanged.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

bool BlurView::event(QEvent *event)
{
    // ParentAboutToChange arrives while parentWidget() is still the old parent, so the filter is
    // removed from it here. ParentChange follows with the new parent installed.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange)
        followParent();
    return QWidget::event(event);
}

void BlurView::followParent()
{
    if (QWidget *parent = parentWidget()) {
        parent->installEventFilter(this);
        // Set at once, so the pane covers the parent even before the parent's first resize.
        setGeometry(parent->rect());
    }
}

} // namespace platform
