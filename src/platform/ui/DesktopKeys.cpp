/*
 * Turns Escape, the mouse's back button and Return on one window into closing what is on top or
 * answering an alert. An application-wide event filter keeps only the presses aimed at the
 * window's widgets. goBack tries, in order, the showing alert's cancel action, the top layer's
 * close action, then a visible, enabled back control on that layer. pickDefault taps an alert's
 * default action. Views opt in through a dynamic property or a named child object, both found
 * again by name.
 */
#include "platform/ui/DesktopKeys.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

namespace {

const char *const kBackControlProperty = "qv_back_control";
const char *const kCloseActionName = "qv_close_action";

// Holds a view's close action; a child of the view, so it goes with it.
class CloseAction : public QObject
{
public:
    CloseAction(QWidget *view, std::function<void()> close) : QObject(view), run(std::move(close))
    {
        setObjectName(QLatin1String(kCloseActionName));
    }
    std::function<void()> run;
};

AlertController *alertShowing(Window *window)
{
    auto *alert = qobject_cast<AlertController *>(window->topPresentedViewController());
    // A presented alert whose view is not loaded or not visible does not count.
    return alert && alert->isViewLoaded() && alert->view()->isVisible() ? alert : nullptr;
}

} // namespace

void markAsBackControl(QAbstractButton *control)
{
    control->setProperty(kBackControlProperty, true);
}

void setCloseAction(QWidget *view, std::function<void()> close)
{
    // An earlier action is deleted first, so a view holds at most one.
    delete view->findChild<CloseAction *>(QLatin1String(kCloseActionName), Qt::FindDirectChildrenOnly);
    new CloseAction(view, std::move(close));
}

DesktopKeys::DesktopKeys(Window *window) : QObject(window), m_window(window)
{
    // Application-wide, so eventFilter itself drops events for widgets of other windows.
    qApp->installEventFilter(this);
}

bool DesktopKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // m_window is a QPointer: after the window is destroyed every event passes through.
    if (!m_window || !widget || widget->window() != m_window)
        return false;
    if (type == QEvent::MouseButtonPress)
        return static_cast<QMouseEvent *>(event)->button() == Qt::BackButton && goBack();
    const auto *key = static_cast<QKeyEvent *>(event);
    // Any modifier but the keypad's leaves the key to others; the keypad modifier is allowed so
    // the keypad's Enter still counts.
    if (key->isAutoRepeat() || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (key->key() == Qt::Key_Escape)
        return goBack();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return pickDefault();
    return false;
}

QWidget *DesktopKeys::topLayer() const
{
    if (ViewController *presented = m_window->topPresentedViewController())
        if (presented->isViewLoaded() && presented->view()->isVisible())
            return presented->view();
    // A view over the window's middle (a side menu, an overlay) is on top of the screen beneath.
    const QPoint middle = m_window->rect().center();
    ViewController *root = m_window->rootViewController();
    const QWidget *rootView = root && root->isViewLoaded() ? root->view() : nullptr;
    const QObjectList children = m_window->children();
    // Last child first, as later siblings are drawn above earlier ones.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *view = qobject_cast<QWidget *>(*it);
        // The root view is skipped, as are hidden views and views that let the mouse through.
        if (!view || view == rootView || !view->isVisible() || view->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        if (view->geometry().contains(middle))
            return view;
    }
    // Nothing lies over the middle: the root's view is the top layer.
    return root && root->isViewLoaded() ? root->view() : nullptr;
}

bool DesktopKeys::goBack()
{
    if (!m_window)
        return false;
    if (AlertController *alert = alertShowing(m_window)) {
        // An alert or sheet without a cancel action stays: it must be answered.
        for (const AlertController::Action &action : alert->actions())
            if (action.style == AlertController::ActionStyle::Cancel)
                return alert->tapAction(action.title);
        // Consumed even though nothing was done, so Escape does not reach the screen beneath.
        return true;
    }
    QWidget *layer = topLayer();
    if (!layer)
        return false;
    if (auto *close = layer->findChild<CloseAction *>(QLatin1String(kCloseActionName), Qt::FindDirectChildrenOnly)) {
        // A copy, because the action may delete the view and the CloseAction that holds it.
        const std::function<void()> run = close->run;
        run();
        return true;
    }
    // Searches the whole subtree; the first matching control in child order is clicked.
    for (QAbstractButton *control : layer->findChildren<QAbstractButton *>()) {
        if (control->property(kBackControlProperty).toBool() && control->isVisible() && control->isEnabled()) {
            control->click();
            return true;
        }
    }
    return false;
}

bool DesktopKeys::pickDefault()
{
    AlertController *alert = m_window ? alertShowing(m_window) : nullptr;
    // Return answers only alerts, not other alert styles such as sheets.
    if (!alert || alert->preferredStyle() != AlertController::Style::Alert)
        return false;
    // The default action: the one action of the default style, or the only action there is.
    const QList<AlertController::Action> actions = alert->actions();
    QStringList defaults;
    for (const AlertController::Action &action : actions)
        if (action.style == AlertController::ActionStyle::Default)
            defaults << action.title;
    // For example, OK (default) and Cancel (cancel) tap OK; two default actions and a cancel tap
    // nothing, and the key is still consumed.
    if (defaults.size() == 1)
        return alert->tapAction(defaults.first());
    if (actions.size() == 1)
        return alert->tapAction(actions.first().title);
    return true; // the alert keeps the keys while it waits for its answer
}

} // namespace platform
