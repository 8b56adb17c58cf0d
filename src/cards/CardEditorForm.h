#pragma once
// What the card editors draw the same way: a small grey caption over an editable field, and the
// field itself (a white box with a thin border).
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QWidget;

namespace CardEditorForm {

constexpr int kCaptionHeight = 18;
constexpr int kFieldHeight = 36;

QLabel *makeCaption(QWidget *parent, const QString &objectName, const QString &text, const QRect &frame);
QLineEdit *makeField(QWidget *parent, const QString &objectName, const QString &placeholder, const QRect &frame);
// A flat text button in the accent colour (red for one that removes something).
QPushButton *makeTextButton(QWidget *parent, const QString &title, const QString &objectName, const QRect &frame,
                            bool removes = false);

} // namespace CardEditorForm
