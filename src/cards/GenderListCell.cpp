/*
 * Builds a gender pill in code: a back panel filling the cell and a button inside it. The
 * constructor calls awakeFromNib itself to style the button as a pill. Each resize keeps the
 * button 34 tall, 4 in from each side and centred vertically, and reuse clears its title.
 */
#include "cards/GenderListCell.h"

#include "platform/ui/View.h"

#include <QPushButton>

GenderListCell::GenderListCell(QWidget *parent) : platform::CollectionViewCell(kIdentifier, parent)
{
    view_back = new QWidget(this);
    view_back->setObjectName(QStringLiteral("view_back"));
    btn_gender = new QPushButton(view_back);
    btn_gender->setObjectName(QStringLiteral("btn_gender"));
    QFont font = btn_gender->font();
    font.setPointSize(11);
    btn_gender->setFont(font);
    btn_gender->setGeometry(4, 8, 100, kButtonHeight);
    awakeFromNib();
}

void GenderListCell::awakeFromNib()
{
    platform::Layer &layer = platform::layerOf(btn_gender);
    // Half the height rounds the ends into a pill, 17 for the 34-tall button; resizeEvent keeps
    // the height at 34, so the radius stays right.
    layer.cornerRadius = btn_gender->height() / 2.0;
    layer.borderColor = Qt::lightGray;
    layer.borderWidth = 0.5;
    platform::applyLayer(btn_gender);
}

void GenderListCell::prepareForReuse()
{
    btn_gender->setText(QString());
}

void GenderListCell::resizeEvent(QResizeEvent *event)
{
    platform::CollectionViewCell::resizeEvent(event);
    view_back->setGeometry(rect());
    // In a 50-tall cell the button sits at y 8, the same place the constructor gives it.
    btn_gender->setGeometry(4, (height() - kButtonHeight) / 2, width() - 8, kButtonHeight);
}
