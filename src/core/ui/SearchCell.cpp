/*
 * One row cell, registered under "SearchCell". It holds an aspect-fit image view and a plain-text
 * label, both placed in resizeEvent. A separator line is found again by its object name and kept
 * along the bottom edge.
 */
#include "core/ui/SearchCell.h"

#include "platform/ui/ImageView.h"

#include <QLabel>

SearchCell::SearchCell(QWidget *parent) : platform::TableViewCell(QStringLiteral("SearchCell"), parent)
{
    img_icon = new platform::ImageView(this);
    img_icon->setObjectName(QStringLiteral("img_icon"));
    img_icon->setContentMode(platform::ImageView::ScaleAspectFit);
    lbl_title = new QLabel(this);
    lbl_title->setObjectName(QStringLiteral("lbl_title"));
    lbl_title->setTextFormat(Qt::PlainText);
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    // This first frame suits a 60-high row; resizeEvent moves it to the real bottom edge.
    line->setGeometry(15, 59, 360, 1);
}

void SearchCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    // The 32×22 icon is centred vertically; in a 60-high row its y is 19.
    img_icon->setGeometry(15, (height() - 22) / 2, 32, 22);
    // The label starts at x 60 and stops 15 short of the right edge.
    lbl_title->setGeometry(60, 0, width() - 75, height());
    if (QWidget *line = findChild<QWidget *>(QStringLiteral("separator")))
        line->setGeometry(15, height() - 1, width() - 15, 1);
}
