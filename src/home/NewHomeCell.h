#pragma once
// A row of the home screen's nearby list: the person's photo, name and subtitle, the badges of
// the cards the user has shared with them, and the select button.
#include "platform/ui/TableViewCell.h"

class QLabel;
class QPushButton;

namespace platform {
class ImageView;
}

class NewHomeCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("NewHomeCell");
    static constexpr double kBadgeX = 150.0;
    static constexpr double kBadgeGap = 5.0;

    NewHomeCell();

    platform::ImageView *img_icon;
    QWidget *view_back;
    QLabel *lbl_title;
    QLabel *lbl_sub_title;
    QLabel *lbl_i_shared;
    QPushButton *btn_add;
    QPushButton *btn_friendly;
    QPushButton *btn_business;

private:
    void awakeFromNib();
};
