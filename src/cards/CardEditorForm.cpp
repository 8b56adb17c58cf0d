#include "cards/CardEditorForm.h"

#include "core/ui/ScreenChrome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace CardEditorForm {

QLabel *makeCaption(QWidget *parent, const QString &objectName, const QString &text, const QRect &frame)
{
    QLabel *label = ScreenChrome::makeLabel(parent, objectName, 10);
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

} // namespace CardEditorForm
