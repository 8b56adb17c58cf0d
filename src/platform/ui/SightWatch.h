#pragma once
// What a list that does not scroll itself, set inside a page that scrolls, needs to build only the
// rows a person can reach soon: the part of the view that its ancestors leave in sight (with a
// window's height to spare above and below), and a call whenever that part may have changed (any
// ancestor moved or resized: the page scrolled, a panel grew, the view moved to another parent).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class QWidget;

namespace platform {

class SightWatch : public QObject
{
public:
    // Watches the view's ancestors while enabled; changed runs after any of them moved or resized.
    SightWatch(QWidget *view, std::function<void()> changed);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The part of rect (in the view's coordinates) inside every ancestor, each widened by the
    // window's height above and below.
    QRect inSight(const QRect &rect) const;

    // Scrolls the nearest page around the view (a QScrollArea) so that rect, in the view's
    // coordinates, is in sight. False when no page holds the view.
    static bool scrollPageToShow(QWidget *view, const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchAncestors();
    void unwatch();

    QWidget *m_view;
    std::function<void()> m_changed;
    bool m_enabled = false;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace platform
