/*
 * Makes a search panel that the parent owns. The constructor lays out the field and clear button
 * from the frame and routes the field's text changes through one lambda, then starts closed. That
 * lambda updates the clear button first and then re-emits textChanged, so a screen's handler sees
 * the button already right. showOpen swaps the toggle between the "X" text and the "search_img"
 * image. clearText blocks the field's signals, so a screen hears no change from it.
 */
#include "core/ui/SearchBar.h"

#include "core/ui/NamedImage.h"
#include "platform/ui/View.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
constexpr int kMargin = 12;
constexpr int kFieldHeight = 34;
constexpr int kClearSize = 32;
constexpr int kClearWidth = 36;
constexpr int kGap = 4;
} // namespace

SearchBar::SearchBar(QWidget *parent, const QRect &frame, QPushButton *toggleButton, const QString &placeholder)
    : QObject(parent), m_toggle(toggleButton)
{
    m_view = new QWidget(parent);
    m_view->setObjectName(QStringLiteral("view_search"));
    platform::setBackgroundColor(m_view, Qt::white);
    m_view->setGeometry(frame);

    m_field = new QLineEdit(m_view);
    m_field->setObjectName(QStringLiteral("txt_search"));
    m_field->setPlaceholderText(placeholder);
    // For a 375-wide frame: clearX = 375 − 12 − 36 = 327, and the field is 327 − 4 − 12 = 311
    // wide. Both pieces are centred vertically in the frame.
    const int clearX = frame.width() - kMargin - kClearWidth;
    m_field->setGeometry(kMargin, (frame.height() - kFieldHeight) / 2, clearX - kGap - kMargin, kFieldHeight);

    m_clear = new QPushButton(QStringLiteral("✕"), m_view);
    m_clear->setObjectName(QStringLiteral("btn_clear"));
    m_clear->setFlat(true);
    // Pressing it leaves the focus (and the keyboard) in the field.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setGeometry(clearX, (frame.height() - kClearSize) / 2, kClearWidth, kClearSize);

    // Connected before any screen's handler, so the clear button is right when the search runs.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        updateClearButton();
        emit textChanged(text);
    });
    // Re-checks when editing ends, as a backstop to the text-change path.
    connect(m_field, &QLineEdit::editingFinished, this, &SearchBar::updateClearButton);

    m_clear->hide();
    // This already sets the toggle's image, so toggleButton must be non-null when the bar is made.
    showOpen(false);
}

void SearchBar::showOpen(bool open)
{
    m_view->setVisible(open);
    if (open) {
        m_field->setFocus();
        m_toggle->setText(QStringLiteral("X"));
        setButtonImage(m_toggle, QString());
    } else {
        m_field->clearFocus();
        m_toggle->setText(QString());
        setButtonImage(m_toggle, QStringLiteral("search_img"));
    }
}

void SearchBar::clearText()
{
    // With the field's signals blocked, no textChanged reaches the screen, and no search runs. For
    // the same reason, updateClearButton is not reached, so the button is hidden by hand.
    const QSignalBlocker blocker(m_field);
    m_field->clear();
    m_clear->hide();
}

void SearchBar::updateClearButton()
{
    m_clear->setHidden(m_field->text().isEmpty());
}
