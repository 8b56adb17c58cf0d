/*
 * Builders that make the card editors' widgets look and behave alike. Each one creates a widget
 * under the given parent, gives it an object name, styles it and, where a frame is given, places
 * it. endEditingIn clears the focus of a field inside the rows, so that field's end-of-editing
 * handling runs before the rows change.
 */
#include "cards/CardEditorForm.h"

#include "core/ui/ScreenChrome.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace CardEditorForm {

QLabel *makeCaption(QWidget *parent, const QString &objectName, const QString &text, const QRect &frame, int pointSize)
{
    QLabel *label = ScreenChrome::makeLabel(parent, objectName, pointSize);
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: #777777;"));
    label->setGeometry(frame);
    return label;
}

QLineEdit *makeField(QWidget *parent, const QString &objectName, const QString &placeholder, const QRect &frame)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    // %1 becomes the accent colour, which marks the focused field's border.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #cfd6de; border-radius: 4px;"
                                        " padding: 0 8px; }"
                                        "QLineEdit:focus { border-color: %1; }"
                                        "QLineEdit:disabled { background: #f2f4f7; color: #9a9a9a; }")
                             .arg(QLatin1String(ScreenChrome::kAccent)));
    field->setGeometry(frame);
    return field;
}

QPushButton *makeTextButton(QWidget *parent, const QString &title, const QString &objectName, const QRect &frame,
                            bool removes)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A tap ends no field's editing, as on the phone.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 14px; border: none; padding: 0 6px; }")
                              .arg(removes ? QStringLiteral("#d0312d") : QLatin1String(ScreenChrome::kAccent)));
    button->setGeometry(frame);
    return button;
}

QScrollArea *makeScrollingPage(QWidget *root, int width)
{
    auto *scrolling = new QScrollArea(root);
    scrolling->setObjectName(QStringLiteral("scrolling"));
    scrolling->setFrameShape(QFrame::NoFrame);
    scrolling->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrolling->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("editContent"));
    platform::setBackgroundColor(content, QColor(0xf2, 0xf4, 0xf7));
    // This is only the starting size. The width is the one the editor's panels are placed on.
    content->resize(width, 1200);
    scrolling->setWidget(content);
    return scrolling;
}

void endEditingIn(QWidget *rows)
{
    QWidget *focused = QApplication::focusWidget();
    // Only a focused widget inside rows loses its focus; focus elsewhere is left as it is. With no
    // focus widget at all, nothing happens.
    if (focused && rows->isAncestorOf(focused))
        focused->clearFocus();
}

QPlainTextEdit *makeTextView(QWidget *parent, const QString &objectName)
{
    auto *view = new QPlainTextEdit(parent);
    view->setObjectName(objectName);
    view->setFrameShape(QFrame::NoFrame);
    view->setTabChangesFocus(true);
    return view;
}

} // namespace CardEditorForm
