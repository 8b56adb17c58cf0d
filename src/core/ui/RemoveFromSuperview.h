#pragma once
// Takes a view out of the view it was added to; it stays alive for its owner and can be added again.
#include <QWidget>

inline void removeFromSuperview(QWidget *view)
{
    if (!view || !view->parentWidget())
        return;
    view->hide();
    view->setParent(nullptr);
}
