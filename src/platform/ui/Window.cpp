#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/DesktopKeys.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"

namespace platform {

Window::Window(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Quorvantel"));
    resize(kPortraitSize);
    setFixedSize(kPortraitSize);
    new DesktopKeys(this);
}

Window::~Window()
{
    // Presented screens first, the top one first, then the root, then any screen still waiting
    // for its deferred release. A screen releases the screens it holds, so each is looked at anew.
    QList<QPointer<ViewController>> screens;
    for (auto it = m_presented.crbegin(); it != m_presented.crend(); ++it)
        screens << *it;
    screens << m_root;
    for (ViewController *child : findChildren<ViewController *>(QString(), Qt::FindDirectChildrenOnly))
        screens << child;
    for (const QPointer<ViewController> &screen : std::as_const(screens))
        delete screen.data();
}

QRect Window::mainScreenBounds()
{
    if (Window *window = Application::shared().window())
        return window->rect();
    return QRect(QPoint(0, 0), kPortraitSize);
}

ViewController *Window::rootViewController() const
{
    return m_root;
}

void Window::setRootViewController(ViewController *controller)
{
    if (controller == m_root)
        return;
    if (m_holdingRootView) {
        // Nothing is on screen yet: a replaced root, never loaded, simply goes.
        if (m_root)
            m_root->deleteLater();
        m_root = controller;
        if (controller)
            controller->setParent(this);
        return;
    }
    ViewController *previous = m_root;
    if (previous)
        previous->beginDisappearance(false);
    m_root = controller;
    if (controller) {
        controller->setParent(this);
        QWidget *view = controller->view();
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
        view->lower();
        controller->beginAppearance(false);
    }
    if (previous) {
        previous->endDisappearance(false);
        // The window released the old root; so do we.
        previous->deleteLater();
    }
    if (controller)
        controller->endAppearance(false);
}

void Window::holdRootViewUntilVisible()
{
    m_holdingRootView = true;
}

void Window::makeKeyAndVisible(bool show)
{
    if (m_holdingRootView) {
        m_holdingRootView = false;
        ViewController *root = m_root;
        m_root = nullptr;
        setRootViewController(root); // its view loads and appears now
    }
    if (show)
        this->show();
}

void Window::addSubview(QWidget *view)
{
    view->setParent(this);
    view->show();
    view->raise();
}

void Window::bringSubviewToFront(QWidget *view)
{
    if (view && view->parentWidget() == this)
        view->raise();
}

QList<ViewController *> Window::presentedViewControllers() const
{
    QList<ViewController *> list;
    for (const auto &controller : m_presented)
        if (controller)
            list.append(controller);
    return list;
}

ViewController *Window::topPresentedViewController() const
{
    const auto list = presentedViewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

void Window::presentOver(ViewController *controller, bool animated)
{
    controller->setParent(this);
    m_presented.append(controller);
    QWidget *view = controller->view();
    view->setParent(this);
    view->setGeometry(rect());
    controller->beginAppearance(animated);
    view->show();
    view->raise();
    Toast::arrange(this);
    controller->endAppearance(animated);
}

void Window::dismissPresented(ViewController *controller, bool animated)
{
    if (!m_presented.contains(controller))
        return;
    m_presented.removeAll(controller);
    controller->beginDisappearance(animated);
    if (controller->isViewLoaded())
        controller->view()->hide();
    controller->endDisappearance(animated);
    controller->deleteLater();
}

void Window::setLandscape(bool landscape)
{
    const QSize size = landscape ? kPortraitSize.transposed() : kPortraitSize;
    setFixedSize(size);
}

void Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setGeometry(rect());
    for (const auto &controller : std::as_const(m_presented))
        if (controller && controller->isViewLoaded())
            controller->view()->setGeometry(rect());
}

} // namespace platform
