#pragma once
// The phone's older action sheet: button titles given at creation, a tag, and a delegate told the
// index of the button chosen. The other buttons come first, in order, and the cancel button last,
// so its index is the number of other buttons.
#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/AlertController.h"

#include <QStringList>

namespace platform {

class ActionSheet;

class ActionSheetDelegate
{
public:
    virtual ~ActionSheetDelegate() = default;
    // The sheet is already on its way out when this is called.
    virtual void clickedButtonAtIndex(ActionSheet *sheet, int buttonIndex) = 0;
};

class ActionSheet : public AlertController
{
    Q_OBJECT
public:
    ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                const QStringList &otherButtonTitles);

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    int cancelButtonIndex() const { return m_cancelButtonIndex; }

    // Shows the sheet over the window that holds the view; the window owns it from then on.
    void showInView(QWidget *view);

private:
    WeakDelegate<ActionSheetDelegate> m_delegate;
    int m_tag = 0;
    int m_cancelButtonIndex = -1;
};

} // namespace platform
