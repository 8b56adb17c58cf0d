#include "platform/KeyboardManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

KeyboardManager &KeyboardManager::shared()
{
    static KeyboardManager manager;
    return manager;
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
    while (next && next != field && !(qobject_cast<QLineEdit *>(next) && next->isVisible() && next->isEnabled()))
        next = next->nextInFocusChain();
    // "Next" while another field follows in the same window, "Done" on the last one. The field
    // still sees the key, so its own return handling runs as on the phone.
    if (next && next != field && next->window() == field->window() && next->y() >= 0)
        next->setFocus(Qt::TabFocusReason);
    else
        field->clearFocus();
    return false;
}

} // namespace platform
