#pragma once
// The password screens' shared pieces: a password box with its reveal button, and going back to
// the first screen of a kind in the navigation stack.
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class ViewController;
}

namespace PasswordForm {

// A pill box at y with a secure field and its "Show" button; both come back through the pointers.
void addPasswordRow(QWidget *root, int y, const QString &fieldName, const QString &placeholder,
                    const QString &eyeName, QLineEdit **field, QPushButton **eye);

// The first screen in the stack (from the bottom) with that storyboard identifier; null when none.
platform::ViewController *firstInStack(platform::ViewController *from, const QString &identifier);
// Pops to that screen (animated); false when there is none.
bool popToFirst(platform::ViewController *from, const QString &identifier);

} // namespace PasswordForm
