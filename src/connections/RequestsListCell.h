#pragma once
// A row of the request list: a tick box, the requester's photo and name.
#include "platform/ui/TableViewCell.h"

class QLabel;
class QPushButton;

namespace platform {
class ImageView;
class TableView;
} // namespace platform

class RequestlistModel;

class RequestsListCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 100;

    explicit RequestsListCell(const QString &reuseIdentifier = QStringLiteral("RequestsListCell"),
                              QWidget *parent = nullptr);

    void awakeFromNib();

    // A free cell of the table, or one loaded from the nib, filled with the record: the tick
    // button tagged with the row and ticked or not, the name and the photo.
    static RequestsListCell *dequeueFilled(platform::TableView *tableView, const RequestlistModel &record, int row,
                                           bool ticked);

    // Outlets.
    QPushButton *btn_check;
    QLabel *lbl_title;
    platform::ImageView *img_icon;
    QWidget *back_view;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
