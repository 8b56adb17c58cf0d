/*
 * Builds the row's three labels once, under the cell's reuse identifier, and places them again on
 * each resize: the title and subtitle as one centred block, and the separator on the bottom pixel
 * row.
 */
#include "cards/BusinessCardCell.h"

#include "core/ui/ScreenChrome.h"
#include "platform/ui/View.h"

#include <QLabel>

BusinessCardCell::BusinessCardCell(QWidget *parent) : platform::TableViewCell(kIdentifier, parent)
{
    lbl_title = ScreenChrome::makeLabel(this, QStringLiteral("lbl_title"), 12);
    lbl_title->setStyleSheet(QStringLiteral("color: #777777;"));
    lbl_sub_title = ScreenChrome::makeLabel(this, QStringLiteral("lbl_sub_title"), 14);
    lbl_bottom_line = new QLabel(this);
    lbl_bottom_line->setObjectName(QStringLiteral("lbl_bottom_line"));
    platform::setBackgroundColor(lbl_bottom_line, QColor(0xdd, 0xdd, 0xdd));
    awakeFromNib();
}

void BusinessCardCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    // The block is 48 pixels: a 20-pixel title, a 2-pixel gap and a 24-pixel subtitle. A 60-pixel
    // row gives top = (60 - 48) / 2 = 6.
    const int top = (height() - 48) / 2;
    lbl_title->setGeometry(15, top, width() - 30, 20);
    lbl_sub_title->setGeometry(15, top + 22, width() - 30, 24);
    lbl_bottom_line->setGeometry(15, height() - 1, width() - 30, 1);
}
