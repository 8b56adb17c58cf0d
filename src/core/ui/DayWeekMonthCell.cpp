/*
 * A table row with a title label and a thin separator, both laid out again on each resize.
 */
#include "core/ui/DayWeekMonthCell.h"

#include "core/ui/ScreenChrome.h"
#include "platform/ui/View.h"

#include <QLabel>

DayWeekMonthCell::DayWeekMonthCell(QWidget *parent) : platform::TableViewCell(kIdentifier, parent)
{
    lbl_title = ScreenChrome::makeLabel(this, QStringLiteral("lbl_title"), 13);
    lbl_bottom_line = new QLabel(this);
    lbl_bottom_line->setObjectName(QStringLiteral("lbl_bottom_line"));
    platform::setBackgroundColor(lbl_bottom_line, QColor(0xdd, 0xdd, 0xdd));
    awakeFromNib();
}

void DayWeekMonthCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    // Both views keep a 15-pixel inset on each side; the title fills all but the bottom pixel,
    // which the one-pixel separator takes.
    lbl_title->setGeometry(15, 0, width() - 30, height() - 1);
    lbl_bottom_line->setGeometry(15, height() - 1, width() - 30, 1);
}
