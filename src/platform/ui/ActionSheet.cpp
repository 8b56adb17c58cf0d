/*
 * Turns the sheet's button titles into actions whose handlers report the tapped button's index to
 * a delegate, then shows the sheet over the window that holds a given view, or over the
 * application's window.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace platform {

ActionSheet::ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                         const QStringList &otherButtonTitles)
    : AlertController(title, QString(), Style::ActionSheet)
{
    m_delegate = delegate;
    QStringList titles = otherButtonTitles;
    // With an empty cancel title, no cancel button is added and m_cancelButtonIndex stays -1.
    // Otherwise the cancel title is appended last: with other titles "A" and "B", cancel gets
    // index 2.
    if (!cancelButtonTitle.isEmpty()) {
        m_cancelButtonIndex = int(titles.size());
        titles << cancelButtonTitle;
    }
    for (int index = 0; index < titles.size(); ++index) {
        const ActionStyle style = index == m_cancelButtonIndex ? ActionStyle::Cancel : ActionStyle::Default;
        // Each handler captures its own index. The delegate is looked up through m_delegate.get()
        // only when the button is tapped.
        addAction(titles.at(index), style, [this, index] {
            if (ActionSheetDelegate *delegate = m_delegate.get())
                delegate->clickedButtonAtIndex(this, index);
        });
    }
}

void ActionSheet::showInView(QWidget *view)
{
    // A null view, or one whose top-level widget is not a Window, falls back to the application's
    // window; if there is none either, the sheet is not shown.
    Window *window = view ? qobject_cast<Window *>(view->window()) : nullptr;
    if (!window)
        window = Application::shared().window();
    if (window)
        window->presentOver(this, true);
}

} // namespace platform
