#include "platform/ui/TextFieldEditHook.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

namespace {

class EditHook : public QObject
{
public:
    EditHook(QLineEdit *field, ShouldChangeCharacters handler) : QObject(field), m_field(field), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field)
            return false;
        if (event->type() == QEvent::KeyPress)
            return !keyPress(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::InputMethod) {
            const QString text = static_cast<QInputMethodEvent *>(event)->commitString();
            return !text.isEmpty() && !ask(text, false);
        }
        return false;
    }

private:
    // True when the field may handle the key itself.
    bool keyPress(QKeyEvent *key)
    {
        if (key->matches(QKeySequence::Paste)) {
            const QString text = QGuiApplication::clipboard()->text();
            return text.isEmpty() || ask(text, false);
        }
        if (key->matches(QKeySequence::Cut))
            return !m_field->hasSelectedText() || ask(QString(), false);
        if (key->key() == Qt::Key_Backspace)
            return ask(QString(), true);
        if (key->key() == Qt::Key_Delete)
            return ask(QString(), false, true);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint()
                               && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        return !printable || ask(text, false);
    }

    // The range an edit replaces: the selection, else the character before (backspace) or after
    // (delete) the cursor, else the empty range at the cursor.
    bool ask(const QString &replacement, bool backward, bool forward = false)
    {
        int start = m_field->cursorPosition();
        int length = 0;
        if (m_field->hasSelectedText()) {
            start = m_field->selectionStart();
            length = int(m_field->selectedText().size());
        } else if (backward && start > 0) {
            --start;
            length = 1;
        } else if (forward && start < m_field->text().size()) {
            length = 1;
        }
        return m_handler(m_field, start, length, replacement);
    }

    QLineEdit *m_field;
    ShouldChangeCharacters m_handler;
};

} // namespace

void setShouldChangeCharacters(QLineEdit *field, ShouldChangeCharacters handler)
{
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setAcceptDrops(false);
    field->installEventFilter(new EditHook(field, std::move(handler)));
}

} // namespace platform
