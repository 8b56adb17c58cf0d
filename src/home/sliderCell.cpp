#include "home/sliderCell.h"

#include "platform/ImageView.h"

#include <QLabel>

sliderCell::sliderCell() : TableViewCell(kIdentifier)
{
    resize(280, 50);
    img_icon = new platform::ImageView(this);
    img_icon->setObjectName(QStringLiteral("img_icon"));
    img_icon->setContentMode(platform::ImageView::ScaleAspectFit);
    img_icon->setGeometry(20, 13, 24, 24);
    lbl_title = new QLabel(this);
    lbl_title->setObjectName(QStringLiteral("lbl_title"));
    lbl_title->setTextFormat(Qt::PlainText);
    lbl_title->setGeometry(60, 0, 210, 50);
    QFont font = lbl_title->font();
    font.setPixelSize(15);
    lbl_title->setFont(font);
}
