#pragma once
// The keyboard manager. A desktop has no on-screen keyboard to dodge, so what is left is its
// toolbar's previous/next/done: Return moves to the next text field, and leaves the last one.
#include <QObject>

namespace platform {

class KeyboardManager : public QObject
{
    Q_OBJECT
public:
    static KeyboardManager &shared();

    void setEnable(bool enable);
    bool isEnabled() const { return m_enabled; }
    void setEnableAutoToolbar(bool enable) { m_autoToolbar = enable; }
    bool isAutoToolbarEnabled() const { return m_autoToolbar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardManager() = default;
    bool m_enabled = false;
    bool m_autoToolbar = false;
};

} // namespace platform
