#pragma once
// The row of the connection lists: photo, title, subtitle, date, three badges, the row button and
// a delete button that a left swipe uncovers. The cell styles itself and carries the swipe
// recognizers; the lists fill it, add the recognizers' targets and move it open or closed through
// leftSpace_Constraint (10 closed, -60 open).
#include "platform/ui/TableViewCell.h"

class LayoutConstraint;
class QLabel;
class QPushButton;

namespace platform {
class ImageView;
class SwipeGestureRecognizer;
}

class HomeContactsCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("HomeContactsCell");
    static constexpr double kClosedLeftSpace = 10;
    static constexpr double kOpenLeftSpace = -60;

    explicit HomeContactsCell(QWidget *parent = nullptr);

    platform::ImageView *img_icon = nullptr;
    QWidget *view_back = nullptr;
    QLabel *lbl_title = nullptr;
    QLabel *lbl_sub_title = nullptr;
    QLabel *lbl_date = nullptr;
    QPushButton *btn_add = nullptr;
    QPushButton *btn_delete = nullptr;
    QLabel *lbl_i_shared = nullptr;
    QLabel *lbl_business = nullptr;
    QLabel *lbl_friendly = nullptr;
    platform::SwipeGestureRecognizer *swipe_left = nullptr;
    platform::SwipeGestureRecognizer *swipe_right = nullptr;
    LayoutConstraint *leftSpace_Constraint = nullptr;   // leading space of the row's content
    LayoutConstraint *backView_WContraint = nullptr;    // width of view_back

protected:
    void awakeFromNib();
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
};
