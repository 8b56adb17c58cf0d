#pragma once
// A plain-text label at a fixed frame with a pixel-sized font, as the home screen, its rows and
// the side menu lay theirs out.
#include <QLabel>

inline QLabel *plainLabel(QWidget *parent, const QString &name, const QRect &frame, int pixelSize, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
