/*
 * Keeps the root controller and a stack of presented controllers as children of one fixed-size
 * window, and drives their life-cycle calls in a set order: begin calls for the screens going and
 * coming, then their views are shown, hidden or raised, then the end calls. screensOnShow decides
 * what is visible, from the top presented controller down to the first full-screen one, or else
 * down to the root. presentOver and dismissPresented use it to find the screens a full-screen
 * presentation covers or uncovers. While the root is held, setRootViewController only swaps
 * controllers without loading views, until makeKeyAndVisible replays it. Work queued by
 * afterFirstFrame runs as one batch once the window is exposed, or after a second at most.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/DesktopKeys.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"

#include <QTimer>
#include <QWindow>

namespace platform {

namespace {
// A window shown but not exposed (minimised, say) holds the work after its first frame no longer.
constexpr int kFirstFrameWaitMs = 1000;
} // namespace

Window::Window(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Quorvantel"));
    resize(kPortraitSize);
    // Fixing the size stops any other resize; setLandscape changes it only by fixing the
    // transposed size.
    setFixedSize(kPortraitSize);
    new DesktopKeys(this);
}

Window::~Window()
{
    // Presented screens first, the top one first, then the root, then any screen still waiting
    // for its deferred release. A screen releases the screens it holds, so each is looked at anew.
    QList<QPointer<ViewController>> screens;
    // m_presented is bottom first, so walking it backwards puts the top screen first.
    for (auto it = m_presented.crbegin(); it != m_presented.crend(); ++it)
        screens << *it;
    screens << m_root;
    // This also catches screens already queued with deleteLater. One that is already listed
    // appears twice, but its QPointer turns null after the first delete, and deleting null does
    // nothing.
    for (ViewController *child : findChildren<ViewController *>(QString(), Qt::FindDirectChildrenOnly))
        screens << child;
    for (const QPointer<ViewController> &screen : std::as_const(screens))
        delete screen.data();
}

QRect Window::mainScreenBounds()
{
    // Before the application has a window, the portrait size stands in for the bounds.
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
    // Setting the current root again does nothing, and makeKeyAndVisible relies on that.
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
    // The order here is: the old root begins disappearing, the new view is placed and begins
    // appearing, the old root ends disappearing and is freed later, and then the new root ends
    // appearing. A null controller just takes the old root away.
    ViewController *previous = m_root;
    if (previous)
        previous->beginDisappearance(false);
    m_root = controller;
    if (controller) {
        controller->setParent(this);
        // The first call to view() loads the view, so the new root's viewDidLoad runs here.
        QWidget *view = controller->view();
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
        // lower keeps the root under every added subview and every presented view.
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
        // Clearing m_root first is needed because setRootViewController returns early for the
        // current root; without it, the held root would never load. Since holding has ended, no
        // previous root gets disappearance calls.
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
    // Raising puts the view above everything already in the window, presented views included.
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
    // Entries whose controller has been destroyed turn null and are skipped, so the list can be
    // shorter than m_presented.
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
    // Only a FullScreen presentation covers anything. With OverFullScreen, covered stays empty and
    // the screens beneath keep their state.
    const bool fullScreen = controller->modalPresentationStyle() == ViewController::ModalPresentationStyle::FullScreen;
    QList<ViewController *> covered = fullScreen ? screensOnShow() : QList<ViewController *>();
    // Screens that are already not appearing are dropped, so none gets a second disappearance.
    covered.removeIf([](ViewController *screen) { return !screen->isAppearing(); });
    for (ViewController *screen : covered)
        screen->beginDisappearance(animated);
    controller->setParent(this);
    m_presented.append(controller);
    QWidget *view = controller->view();
    view->setParent(this);
    view->setGeometry(rect());
    controller->beginAppearance(animated);
    view->show();
    view->raise();
    // The covered views are hidden only after the new view stands on top.
    for (ViewController *screen : covered)
        if (screen->isViewLoaded())
            screen->view()->hide();
    Toast::arrange(this);
    for (ViewController *screen : covered)
        screen->endDisappearance(animated);
    controller->endAppearance(animated);
}

void Window::dismissPresented(ViewController *controller, bool animated)
{
    // A controller that was never presented here, or was already dismissed, is ignored.
    if (!m_presented.contains(controller))
        return;
    const bool fullScreen = controller->modalPresentationStyle() == ViewController::ModalPresentationStyle::FullScreen;
    // Only a full-screen one on show uncovers anything: one beneath another stays covered.
    const bool uncovers = fullScreen && screensOnShow().contains(controller);
    const bool wasAppearing = controller->isAppearing();
    m_presented.removeAll(controller);
    QList<ViewController *> uncovered = uncovers ? screensOnShow() : QList<ViewController *>();
    // Continuing the example: once A is removed, screensOnShow gives [B, root]. B is still
    // appearing and drops out, so only the root gets appearance calls.
    uncovered.removeIf([](ViewController *screen) { return screen->isAppearing(); });
    controller->beginDisappearance(animated);
    for (ViewController *screen : uncovered)
        screen->beginAppearance(animated);
    if (controller->isViewLoaded())
        controller->view()->hide();
    for (ViewController *screen : uncovered)
        if (screen->isViewLoaded())
            screen->view()->show();
    // endDisappearance follows only for a controller that was appearing, for instance not for one
    // that a later full-screen presentation had covered.
    if (wasAppearing)
        controller->endDisappearance(animated);
    for (ViewController *screen : uncovered)
        screen->endAppearance(animated);
    controller->deleteLater();
}

// Example: presented [A Over, B Full, C Over], bottom first, gives [C, B]. The walk stops at B, so
// the root is not included.
QList<ViewController *> Window::screensOnShow() const
{
    QList<ViewController *> screens;
    const QList<ViewController *> presented = presentedViewControllers();
    for (auto it = presented.crbegin(); it != presented.crend(); ++it) {
        screens.append(*it);
        if ((*it)->modalPresentationStyle() == ViewController::ModalPresentationStyle::FullScreen)
            return screens;
    }
    if (m_root)
        screens.append(m_root);
    return screens;
}

void Window::setLandscape(bool landscape)
{
    // Example: landscape fixes 667 × 375. The resizeEvent that follows refits every view.
    const QSize size = landscape ? kPortraitSize.transposed() : kPortraitSize;
    setFixedSize(size);
}

void Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every loaded screen view is kept at the window's full size; null presented entries are
    // skipped.
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setGeometry(rect());
    for (const auto &controller : std::as_const(m_presented))
        if (controller && controller->isViewLoaded())
            controller->view()->setGeometry(rect());
    // A turned window moves its toasts too, so none is left cut off at the old edge.
    Toast::arrange(this);
}

void Window::afterFirstFrame(QObject *context, std::function<void()> work)
{
    m_afterFirstFrame.append({QPointer<QObject>(context), std::move(work)});
    // Only the first work item in an empty queue schedules the wait; later items join the same
    // batch. The queued call runs on a later turn of the event loop.
    if (m_afterFirstFrame.size() == 1)
        QMetaObject::invokeMethod(this, &Window::awaitFirstFrame, Qt::QueuedConnection);
}

void Window::awaitFirstFrame()
{
    QWindow *handle = windowHandle();
    // A shown window that is not yet exposed waits for its Expose event. The timer caps that wait,
    // and whichever fires first runs what is queued at that moment.
    if (isVisible() && handle && !handle->isExposed()) {
        handle->installEventFilter(this);
        QTimer::singleShot(kFirstFrameWaitMs, this, &Window::runAfterFirstFrame);
        return;
    }
    // A hidden window, one without a native handle, or one already exposed runs the batch straight
    // away.
    runAfterFirstFrame();
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    // The widgets are drawn while the expose is handled; the work follows on the next turn.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        QMetaObject::invokeMethod(this, &Window::runAfterFirstFrame, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void Window::runAfterFirstFrame()
{
    if (QWindow *handle = windowHandle())
        handle->removeEventFilter(this);
    // The batch is taken before it runs. Work that calls afterFirstFrame therefore finds an empty
    // queue and schedules a new batch, and does not grow the list being walked.
    const auto work = std::exchange(m_afterFirstFrame, {});
    for (const auto &[context, run] : work)
        if (context)
            run();
}

} // namespace platform
