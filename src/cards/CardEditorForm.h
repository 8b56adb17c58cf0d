#pragma once
// What the card editors draw and do the same way: a small grey caption over an editable field, the
// field itself (a white box with a thin border), and the row field that hands its text over before
// the rows change.
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRect;
class QScrollArea;
class QWidget;

namespace CardEditorForm {

constexpr int kCaptionHeight = 18;
constexpr int kFieldHeight = 36;

QLabel *makeCaption(QWidget *parent, const QString &objectName, const QString &text, const QRect &frame,
                    int pointSize = 10);
QLineEdit *makeField(QWidget *parent, const QString &objectName, const QString &placeholder, const QRect &frame);
// A frameless text view; Tab moves the focus on rather than typing a tab.
QPlainTextEdit *makeTextView(QWidget *parent, const QString &objectName);
// A flat text button in the accent colour (red for one that removes something).
QPushButton *makeTextButton(QWidget *parent, const QString &title, const QString &objectName, const QRect &frame,
                            bool removes = false);

// The editor's page under its headers: it scrolls without a bar, as on the phone, over a grey
// content widget ("editContent") of the width that the editor's panels are placed on.
QScrollArea *makeScrollingPage(QWidget *root, int width);

// The field inside the rows that has the focus, if any, ends its editing now: its end of editing
// writes what was typed to its row before the rows are added, removed or sent.
void endEditingIn(QWidget *rows);

} // namespace CardEditorForm
