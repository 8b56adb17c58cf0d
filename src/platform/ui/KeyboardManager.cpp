#include "platform/ui/KeyboardManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace platform {

KeyboardManager &KeyboardManager::shared()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static KeyboardManager *const manager = new KeyboardManager;
    return *manager;
}

void KeyboardManager::setEnable(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    if (enable)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool KeyboardManager::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_autoToolbar || event->type() != QEvent::KeyPress)
        return false;
    auto *field = qobject_cast<QLineEdit *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!field || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return false;
    QWidget *next = field->nextInFocusChain();
    // A field that takes no focus (a read-only box shown as a field) is passed over. The chain
    // is a ring through the window: reaching the window means this was the last field.
    while (next && next != field && next != field->window()
           && !(qobject_cast<QLineEdit *>(next) && next->isVisible() && next->isEnabled()
                && (next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    // "Next" while another field follows in the same window, "Done" on the last one. The field
    // sees the key first and ends its editing once, as on the phone; the focus moves after it.
    QPointer<QWidget> following;
    if (next && next != field && next != field->window() && next->window() == field->window() && next->y() >= 0)
        following = next;
    QTimer::singleShot(0, field, [field, following] {
        if (following)
            following->setFocus(Qt::TabFocusReason);
        else
            field->clearFocus();
    });
    return false;
}

} // namespace platform
