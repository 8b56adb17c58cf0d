#pragma once
// A row with a title, a subtitle and a separator line; the screens that use it set the texts, the
// subtitle's alignment and which labels are hidden.
#include "platform/ui/TableViewCell.h"

class QLabel;

class BusinessCardCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("BusinessCardCell");

    explicit BusinessCardCell(QWidget *parent = nullptr);

    QLabel *lbl_title = nullptr;
    QLabel *lbl_sub_title = nullptr;
    QLabel *lbl_bottom_line = nullptr;

protected:
    void awakeFromNib() {}
    void resizeEvent(QResizeEvent *event) override;
};
