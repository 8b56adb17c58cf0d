/*
 * Keeps a stack of view controllers, shows only the top one's view, and puts a bar with a back
 * button and title above it. The stack holds QPointer entries, so a deleted controller reads as
 * null, and viewControllers and topViewController skip those entries. Each push or pop goes
 * through showTop, which sends the old and new tops their appearance calls, swaps which view is
 * visible, and re-runs layoutChildren. loadView builds the bar and moves the views of controllers
 * pushed before it into its own view. From then on, a resize of that view lays the children out
 * again.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/DesktopKeys.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace platform {

namespace {
// Height of the bar in pixels; when the bar shows, each child view starts this far down.
constexpr int kBarHeight = 44;
}

// The root is adopted like any pushed controller; adopt moves its view only if this controller's
// view is already loaded.
NavigationController::NavigationController(ViewController *root, QObject *parent) : ViewController(parent)
{
    if (root) {
        adopt(root);
        m_stack.append(root);
    }
}

void NavigationController::loadView()
{
    ViewController::loadView();
    QWidget *container = view();
    // Child views are placed by hand, not by a layout, so a resize of this view must reach
    // eventFilter to re-run layoutChildren.
    container->installEventFilter(this);

    m_bar = new QWidget(container);
    m_bar->setObjectName(QStringLiteral("navigationBar"));
    auto *barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    m_backButton = new QPushButton(QStringLiteral("‹ Back"), m_bar);
    m_backButton->setFlat(true);
    markAsBackControl(m_backButton);
    m_title = new QLabel(m_bar);
    m_title->setTextFormat(Qt::PlainText);
    barLayout->addWidget(m_backButton);
    barLayout->addWidget(m_title, 1, Qt::AlignCenter);
    // A spacer as wide as the back button balances the row, so the title centres on the whole bar
    // and not on the space beside the button.
    barLayout->addSpacing(m_backButton->sizeHint().width());
    connect(m_backButton, &QPushButton::clicked, this, [this] { popViewControllerAnimated(true); });
    // setNavigationBarHidden stores m_barHidden even before the bar exists; this applies that
    // stored choice.
    m_bar->setVisible(!m_barHidden);

    // Controllers adopted before loading were not reparented by adopt. Reparenting hides a widget,
    // so after this only the top view is shown.
    for (const auto &controller : std::as_const(m_stack))
        controller->view()->setParent(container);
    if (ViewController *top = topViewController())
        top->view()->show();
    layoutChildren();
}

// The QObject parent ties the child's lifetime to this controller, and m_navigationController lets
// the child find its container; its view stays hidden until showTop shows it.
void NavigationController::adopt(ViewController *controller)
{
    controller->setParent(this);
    controller->m_navigationController = this;
    if (isViewLoaded()) {
        controller->view()->setParent(view());
        controller->view()->hide();
    }
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    // Read before the append, so showTop can move the appearance calls from the old top to the new
    // one.
    ViewController *previous = topViewController();
    adopt(controller);
    m_stack.append(controller);
    showTop(previous, animated);
}

ViewController *NavigationController::popViewControllerAnimated(bool animated)
{
    // The root is never popped: with one entry or none, nothing changes and nullptr is returned.
    if (m_stack.size() < 2)
        return nullptr;
    // Taken off before showTop, so topViewController already answers the new top when showTop
    // runs.
    ViewController *popped = m_stack.takeLast();
    showTop(popped, animated);
    popped->m_navigationController = nullptr;
    popped->deleteLater();
    return popped;
}

void NavigationController::popToViewController(ViewController *controller, bool animated)
{
    // Does nothing for a controller not on the stack or already on top.
    if (!m_stack.contains(controller) || topViewController() == controller)
        return;
    ViewController *previous = topViewController();
    QList<ViewController *> popped;
    // For a stack A, B, C, D popped to B, this takes D and then C; only D, the old top, gets
    // disappearance calls, since C never showed.
    while (topViewController() != controller)
        popped.append(m_stack.takeLast());
    showTop(previous, animated);
    for (ViewController *gone : std::as_const(popped)) {
        gone->m_navigationController = nullptr;
        gone->deleteLater();
    }
}

void NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (!m_stack.isEmpty())
        popToViewController(m_stack.first(), animated);
}

// Entries whose controller was deleted read as null and are left out.
QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> list;
    for (const auto &controller : m_stack)
        if (controller)
            list.append(controller);
    return list;
}

// The last non-null entry, or nullptr when there is none.
ViewController *NavigationController::topViewController() const
{
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    m_barHidden = hidden;
    if (m_bar) {
        m_bar->setVisible(!hidden);
        layoutChildren();
    }
}

// When this controller is not appearing, the views still swap but no child gets appearance calls.
void NavigationController::showTop(ViewController *previousTop, bool animated)
{
    ViewController *top = topViewController();
    if (previousTop == top)
        return;
    const bool onScreen = isAppearing();
    // Both begin calls come before the views swap, and both end calls come after, so each side
    // sees will, then the swap, then did.
    if (previousTop && onScreen)
        previousTop->beginDisappearance(animated);
    if (top && onScreen)
        top->beginAppearance(animated);
    if (isViewLoaded()) {
        // previousTop is null on the first push onto an empty stack.
        if (previousTop && previousTop->isViewLoaded())
            previousTop->view()->hide();
        if (top) {
            top->view()->show();
            top->view()->raise();
        }
        // layoutChildren runs after the raise above and raises the bar again, so the new top view
        // never covers the bar.
        layoutChildren();
    }
    if (previousTop && onScreen)
        previousTop->endDisappearance(animated);
    if (top && onScreen)
        top->endAppearance(animated);
}

// Only the top child takes part in this controller's appearance; the views under it are hidden.
void NavigationController::viewWillAppear(bool animated)
{
    if (ViewController *top = topViewController())
        top->beginAppearance(animated);
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (ViewController *top = topViewController())
        top->beginDisappearance(animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    if (ViewController *top = topViewController())
        top->endAppearance(animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    if (ViewController *top = topViewController())
        top->endDisappearance(animated);
}

// Example: a 400x600 view with the bar shown gets the bar at 400x44 and each loaded child at
// 400x556 from y=44; with the bar hidden, children get 400x600 from y=0.
void NavigationController::layoutChildren()
{
    if (!isViewLoaded())
        return;
    const QRect bounds = view()->rect();
    int top = 0;
    if (!m_barHidden) {
        m_bar->setGeometry(0, 0, bounds.width(), kBarHeight);
        m_bar->raise();
        top = kBarHeight;
        ViewController *current = topViewController();
        // The back button shows only when the stack has more than one entry, which keeps the root
        // from being popped from the bar.
        m_backButton->setVisible(m_stack.size() > 1);
        m_title->setText(current ? current->storyboardIdentifier() : QString());
    }
    for (const auto &controller : std::as_const(m_stack))
        if (controller && controller->isViewLoaded())
            controller->view()->setGeometry(0, top, bounds.width(), bounds.height() - top);
}

bool NavigationController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize)
        layoutChildren();
    // The base class's answer is returned, so the resize still reaches the view.
    return ViewController::eventFilter(watched, event);
}

} // namespace platform
