#pragma once
// The desktop's stand-ins for the phone's back gesture and hardware-keyboard alert keys, over one
// window: Escape and the mouse's back button close what is on top (an alert or sheet through its
// cancel action, a view over the window through its close action) or else go back one screen
// through its back control; Return picks an alert's default action.
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QWidget;

namespace platform {

class Window;

// A control that takes its screen back one step: Escape and the mouse's back button press it
// while it is visible and enabled.
void markAsBackControl(QAbstractButton *control);

// A view laid over the window (a side menu) that Escape and the mouse's back button close with
// this action while it is over the window's middle.
void setCloseAction(QWidget *view, std::function<void()> close);

class DesktopKeys : public QObject
{
    Q_OBJECT
public:
    // Watches the application's input for the window's widgets.
    explicit DesktopKeys(Window *window);

    // What the keys do, also for tests: true when something was done.
    bool goBack();
    bool pickDefault();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *topLayer() const;

    QPointer<Window> m_window;
};

} // namespace platform
