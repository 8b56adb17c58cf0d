/*
 * Lays out a fixed 280 by 50 menu row: an aspect-fit 24-pixel icon at (20, 13), vertically
 * centred, and a title label filling x 60 to 270.
 */
#include "home/sliderCell.h"

#include "home/PlainLabel.h"
#include "platform/ui/ImageView.h"

sliderCell::sliderCell() : TableViewCell(kIdentifier)
{
    resize(280, 50);
    img_icon = new platform::ImageView(this);
    img_icon->setObjectName(QStringLiteral("img_icon"));
    img_icon->setContentMode(platform::ImageView::ScaleAspectFit);
    img_icon->setGeometry(20, 13, 24, 24);
    lbl_title = plainLabel(this, QStringLiteral("lbl_title"), QRect(60, 0, 210, 50), 15);
}
