/*
 * Holds an alert's title, message and actions, and builds its view only when asked: a dimmed
 * backdrop with a white box of labels and one flat button per action. Every button click goes
 * through tapAction, the same path a test takes when it taps by title. visibleAlerts finds alerts
 * among the window's presented view controllers.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

AlertController::AlertController(const QString &title, const QString &message, Style style)
    : m_title(title), m_message(message), m_style(style)
{
}

void AlertController::addAction(const QString &title, ActionStyle style, std::function<void()> handler)
{
    // Actions keep the order they were added. loadView lays out the buttons in that order, which
    // is also the index an ActionSheet reports.
    m_actions.append({title, style, std::move(handler)});
}

QStringList AlertController::actionTitles() const
{
    QStringList titles;
    for (const Action &action : m_actions)
        titles << action.title;
    return titles;
}

bool AlertController::tapAction(const QString &title)
{
    // The first action whose title matches is the one taken.
    for (const Action &action : std::as_const(m_actions)) {
        if (action.title != title)
            continue;
        // The handler is copied out before dismissal and run only after it, so the alert is
        // already leaving when the handler runs, as ActionSheetDelegate relies on.
        const auto handler = action.handler;
        dismissViewControllerAnimated(true);
        if (handler)
            handler();
        return true;
    }
    return false;
}

QList<AlertController *> AlertController::visibleAlerts()
{
    QList<AlertController *> alerts;
    // With no window the list is empty. Otherwise the order follows presentedViewControllers.
    if (Window *window = Application::shared().window())
        for (ViewController *controller : window->presentedViewControllers())
            if (auto *alert = qobject_cast<AlertController *>(controller))
                alerts.append(alert);
    return alerts;
}

void AlertController::loadView()
{
    auto *backdrop = new QWidget;
    backdrop->setObjectName(QStringLiteral("alertBackdrop"));
    backdrop->setAttribute(Qt::WA_StyledBackground, true);
    // One style sheet on the backdrop styles both widgets by object name, since the box is its
    // child.
    backdrop->setStyleSheet(QStringLiteral("#alertBackdrop { background-color: rgba(0,0,0,0.4); }"
                                           "#alertBox { background-color: white; border-radius: 12px; }"));
    auto *outer = new QVBoxLayout(backdrop);
    outer->setContentsMargins(20, 20, 20, 20);

    auto *box = new QWidget(backdrop);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QVBoxLayout(box);
    // An empty title or message gets no label, so an action sheet built with an empty message
    // shows only its title.
    for (const QString &text : {m_title, m_message}) {
        if (text.isEmpty())
            continue;
        auto *label = new QLabel(text, box);
        // Plain text, so a title containing markup is shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        if (text == m_title) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        layout->addWidget(label);
    }
    for (const Action &action : std::as_const(m_actions)) {
        auto *button = new QPushButton(action.title, box);
        button->setFlat(true);
        if (action.style == ActionStyle::Destructive)
            button->setStyleSheet(QStringLiteral("color: red;"));
        const QString title = action.title;
        // The button keeps the action's title and goes through tapAction, so a click behaves like
        // a tap by title.
        connect(button, &QPushButton::clicked, this, [this, title] { tapAction(title); });
        layout->addWidget(button);
    }
    // An alert sits in the middle of the window, an action sheet at its bottom.
    outer->addStretch(1);
    outer->addWidget(box);
    // The stretch above the box pushes it to the bottom; a second stretch below, for alerts only,
    // balances it into the middle.
    if (m_style == Style::Alert)
        outer->addStretch(1);
    setView(backdrop);
}

} // namespace platform
