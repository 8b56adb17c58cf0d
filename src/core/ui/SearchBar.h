#pragma once
// The search panel of a list screen: a white bar with the search field and its clear button,
// opened and closed by a button the screen places elsewhere (titled "X" while the bar is open,
// showing "search_img" while it is closed). The clear button shows exactly while the field holds
// text. The screen keeps whether the bar is open, what a search does with the text and how the
// rest of its layout makes room for the bar.
#include <QObject>
#include <QRect>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

class SearchBar : public QObject
{
    Q_OBJECT
public:
    // Makes the bar on the parent at the frame, closed and hidden, with the field's placeholder.
    SearchBar(QWidget *parent, const QRect &frame, QPushButton *toggleButton, const QString &placeholder);

    QWidget *view() const { return m_view; }
    QLineEdit *field() const { return m_field; }
    QPushButton *clearButton() const { return m_clear; }

    // Open: the bar shows and the field takes the focus. Closed: the focus
    // leaves the field and the bar hides; the text and what it filtered stay.
    void showOpen(bool open);
    // Empties the field without a new search (the rows stay as the last search left them).
    void clearText();

signals:
    // Every change of the text other than clearText's: typed, pasted or set by code.
    void textChanged(const QString &text);

private:
    void updateClearButton();

    QWidget *m_view = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_toggle = nullptr;
};
