#pragma once
// A row of the side menu: an icon and a title.
#include "platform/ui/TableViewCell.h"

class QLabel;

namespace platform {
class ImageView;
}

class sliderCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("sliderCell");

    sliderCell();

    QLabel *lbl_title;
    platform::ImageView *img_icon;
};
