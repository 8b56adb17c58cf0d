/*
 * Tracks which part of a view its ancestor widgets leave in sight, and reports when that part may
 * have changed. setEnabled installs this object as an event filter on the view and on each
 * ancestor up to its window, and removes those filters again. eventFilter runs the changed
 * callback on their moves and resizes, and re-walks the chain first when a parent changes. inSight
 * clips a rect by each ancestor's rectangle, widened by the window's height, and returns the rect
 * unchanged while disabled. scrollPageToShow stands apart and scrolls the nearest QScrollArea that
 * holds the view.
 */
#include "platform/ui/SightWatch.h"

#include <QEvent>
#include <QScrollArea>
#include <QWidget>

namespace platform {

SightWatch::SightWatch(QWidget *view, std::function<void()> changed)
    : QObject(view), m_view(view), m_changed(std::move(changed))
{
}

void SightWatch::setEnabled(bool enabled)
{
    // A repeated call with the same value does nothing, so filters are never installed twice.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        watchAncestors();
    else
        unwatch();
}

QRect SightWatch::inSight(const QRect &rect) const
{
    if (!m_enabled)
        return rect;
    const int spare = m_view->window()->height();
    QRect sight = rect;
    QPoint origin; // the view's origin in the coordinates of the ancestor reached
    // The walk stops at the window, whose own position is on the screen rather than in a parent.
    for (const QWidget *widget = m_view; !widget->isWindow() && widget->parentWidget(); widget = widget->parentWidget()) {
        origin += widget->pos();
        // Example: a view at y 100 in a parent 400 high, window 600 high, keeps y from -700 to 900
        // of its own coordinates.
        sight &= QRect(-origin, widget->parentWidget()->size()).adjusted(0, -spare, 0, spare);
    }
    return sight;
}

bool SightWatch::scrollPageToShow(QWidget *view, const QRect &rect)
{
    for (QWidget *widget = view->parentWidget(); widget; widget = widget->parentWidget()) {
        auto *page = qobject_cast<QScrollArea *>(widget);
        // A scroll area whose content widget does not contain the view is passed over.
        if (!page || !page->widget() || !page->widget()->isAncestorOf(view))
            continue;
        const QPoint centre = view->mapTo(page->widget(), rect.center());
        // Margins of half the rect around its centre bring the whole rect in when it fits.
        page->ensureVisible(centre.x(), centre.y(), rect.width() / 2, rect.height() / 2);
        return true;
    }
    return false;
}

bool SightWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // The chain of ancestors changed, so the filters move to the new chain before the callback
        // runs.
        watchAncestors();
        m_changed();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        m_changed();
        break;
    default:
        break;
    }
    // No event is consumed; the watched widgets still get all of them.
    return QObject::eventFilter(watched, event);
}

// The view itself too: its own move, or a new parent, changes what is in sight.
void SightWatch::watchAncestors()
{
    // Clearing the old chain first keeps each widget in the list at most once.
    unwatch();
    for (QWidget *widget = m_view; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        if (widget->isWindow())
            break;
    }
}

void SightWatch::unwatch()
{
    // QPointer skips ancestors destroyed since they were watched.
    for (const QPointer<QWidget> &widget : std::as_const(m_watched))
        if (widget)
            widget->removeEventFilter(this);
    m_watched.clear();
}

} // namespace platform
