/*
 * Holds pieces shared by the password screens. addPasswordRow builds a pill box with a field and a
 * flat reveal button and returns both through out-pointers. firstInStack searches the caller's
 * navigation stack from the bottom for a storyboard identifier, and popToFirst pops to that
 * screen.
 */
#include "account/PasswordForm.h"

#include "core/ui/AccountForm.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QLineEdit>
#include <QPushButton>

namespace PasswordForm {

void addPasswordRow(QWidget *root, int y, const QString &fieldName, const QString &placeholder,
                    const QString &eyeName, QLineEdit **field, QPushButton **eye)
{
    // The box is named from the field: "txt_password" gives "view_txt_password".
    QWidget *box = AccountForm::makeBox(root, QStringLiteral("view_") + fieldName, QRect(20, y, 335, 48),
                                        AccountForm::kPillTag);
    *field = AccountForm::makeField(box, fieldName, placeholder);
    (*field)->setGeometry(15, 0, 250, 48);
    QLineEdit *edit = *field;
    // The field is also the connection's context, so the connection ends with the field.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit] { edit->clearFocus(); });
    *eye = AccountForm::makeButton(box, QString(), eyeName, QRect(272, 9, 52, 30));
    (*eye)->setFlat(true);
    // The same call RegisterVC uses to start its two password rows.
    AccountForm::hidePassword(*eye, *field);
}

platform::ViewController *firstInStack(platform::ViewController *from, const QString &identifier)
{
    platform::NavigationController *navigation = from->navigationController();
    if (!navigation)
        return nullptr;
    // Searched from the bottom, so the oldest match wins.
    for (platform::ViewController *screen : navigation->viewControllers())
        if (screen->storyboardIdentifier() == identifier)
            return screen;
    return nullptr;
}

bool popToFirst(platform::ViewController *from, const QString &identifier)
{
    platform::ViewController *screen = firstInStack(from, identifier);
    if (!screen)
        return false;
    // Non-null here, because firstInStack only finds a screen through the navigation controller.
    from->navigationController()->popToViewController(screen, true);
    return true;
}

} // namespace PasswordForm
