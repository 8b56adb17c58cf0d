#pragma once
// A one-line title row with a separator line under it: the period rows ("Day", "Week", "Month")
// of the connection lists and the hobby rows of the friendly card.
#include "platform/ui/TableViewCell.h"

class QLabel;

class DayWeekMonthCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("DayWeekMonthCell");

    // Built as its nib lays it out, then woken.
    explicit DayWeekMonthCell(QWidget *parent = nullptr);

    QLabel *lbl_title = nullptr;
    QLabel *lbl_bottom_line = nullptr;

protected:
    void awakeFromNib() {}
    void resizeEvent(QResizeEvent *event) override;
};
