/*
 * Holds a screen's view, built on the first view() call, and drives its appearance callbacks and
 * the presenting of other controllers over the application's window. view() calls loadView(),
 * falls back to a bare widget, then calls viewDidLoad(). Presenting links presenter and presented
 * both ways, and dismissing unlinks them before the window removes the screen.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace platform {

ViewController::ViewController(QObject *parent) : QObject(parent) {}

ViewController::~ViewController()
{
    // Child screens (a navigation stack, a presented screen, popped ones not yet released) go
    // first: this view holds theirs, and their own destructors may still use their widgets.
    for (ViewController *child : findChildren<ViewController *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    delete m_presented.data();
    delete m_view.data();
}

NavigationController *ViewController::navigationController() const
{
    return m_navigationController;
}

QWidget *ViewController::view()
{
    // m_loading stops a view() call made from inside loadView() from loading again; that call gets
    // whatever view is set so far, possibly nullptr.
    if (m_view.isNull() && !m_loading) {
        m_loading = true;
        loadView();
        if (m_view.isNull())
            setView(new QWidget);
        m_loading = false;
        // viewDidLoad runs after m_loading is cleared, so it can call view() and get the loaded
        // view.
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView()
{
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    setView(view);
}

void ViewController::setView(QWidget *view)
{
    m_view = view;
    if (Window *window = Application::shared().window())
        view->resize(window->size());
}

void ViewController::beginAppearance(bool animated)
{
    // A second begin with no disappearance in between does nothing, so viewWillAppear runs once
    // per showing; the end calls have no such guard.
    if (m_visible)
        return;
    m_visible = true;
    view();
    viewWillAppear(animated);
}

void ViewController::endAppearance(bool animated)
{
    viewDidAppear(animated);
}

void ViewController::beginDisappearance(bool animated)
{
    if (!m_visible)
        return;
    m_visible = false;
    viewWillDisappear(animated);
}

void ViewController::endDisappearance(bool animated)
{
    viewDidDisappear(animated);
}

void ViewController::presentViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    m_presented = controller;
    controller->m_presenting = this;
    Application::shared().window()->presentOver(controller, animated);
    if (completion)
        completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // Like the platform: asked of the presented controller or of its presenter, it dismisses the
    // presented one.
    ViewController *presented = m_presented ? m_presented.data() : this;
    // Clearing the presenter's link first keeps a later dismiss on that presenter from finding the
    // same controller again.
    if (ViewController *presenter = presented->m_presenting)
        presenter->m_presented = nullptr;
    Application::shared().window()->dismissPresented(presented, animated);
    if (completion)
        completion();
}

} // namespace platform
