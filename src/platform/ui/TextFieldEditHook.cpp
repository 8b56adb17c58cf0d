#include "platform/ui/TextFieldEditHook.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <utility>

namespace platform {

namespace {

SelectionSource &selectionSource()
{
    static SelectionSource source;
    return source;
}

std::optional<QString> selectionText()
{
    if (selectionSource())
        return selectionSource()();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return std::nullopt;
    return clipboard->text(QClipboard::Selection);
}

class EditHook : public QObject
{
public:
    EditHook(QLineEdit *field, ShouldChangeCharacters handler)
        : QObject(field), m_field(field), m_handler(std::move(handler)), m_known(field->text())
    {
        // Whatever edit reaches the field unseen by the filter below (a middle-click paste of the
        // X11 selection, an input method deleting text, an undo) is taken back and asked for.
        connect(field, &QLineEdit::textEdited, this, [this] { editedUnseen(); });
        connect(field, &QLineEdit::textChanged, this, [this] { m_known = m_field->text(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field)
            return false;
        // An edit let through lands while its own event is handled; anything after it is new.
        m_letThrough = false;
        if (event->type() == QEvent::KeyPress)
            return !keyPress(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::InputMethod) {
            const QString text = static_cast<QInputMethodEvent *>(event)->commitString();
            return !text.isEmpty() && !ask(text, false);
        }
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton) {
            // The X11 selection paste: asked for at the cursor, as a paste is.
            const std::optional<QString> text = selectionText();
            if (!text || m_field->isReadOnly())
                return false;
            m_field->deselect();
            if (!text->isEmpty() && ask(*text, false))
                m_field->insert(*text);
            return true;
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
        m_letThrough = m_handler(m_field, start, length, replacement);
        return m_letThrough;
    }

    // The field changed its text on its own: the old text comes back, and the change, as the
    // range of the old text it replaced, goes to the handler like any other edit.
    void editedUnseen()
    {
        if (std::exchange(m_letThrough, false))
            return;
        const QString before = m_known;
        const QString after = m_field->text();
        qsizetype prefix = 0;
        while (prefix < before.size() && prefix < after.size() && before.at(prefix) == after.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < before.size() - prefix && suffix < after.size() - prefix
               && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
            ++suffix;
        const QString replacement = after.mid(prefix, after.size() - prefix - suffix);
        m_field->setText(before);
        m_field->setCursorPosition(int(prefix));
        if (m_handler(m_field, int(prefix), int(before.size() - prefix - suffix), replacement)) {
            m_field->setText(after);
            m_field->setCursorPosition(int(prefix + replacement.size()));
        }
    }

    QLineEdit *m_field;
    ShouldChangeCharacters m_handler;
    QString m_known;
    bool m_letThrough = false;
};

} // namespace

void setSelectionSourceForTesting(SelectionSource source)
{
    selectionSource() = std::move(source);
}

void setShouldChangeCharacters(QLineEdit *field, ShouldChangeCharacters handler)
{
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setAcceptDrops(false);
    field->installEventFilter(new EditHook(field, std::move(handler)));
}

} // namespace platform
