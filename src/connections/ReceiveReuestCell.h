#pragma once
// A row of the incoming-request overlay: the sender's photo and name, and the three answers.
#include "platform/ui/TableViewCell.h"

#include <QJsonObject>

class QLabel;
class QPushButton;

namespace platform {
class ImageView;
class TableView;
} // namespace platform

class ReceiveReuestCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 120;

    explicit ReceiveReuestCell(const QString &reuseIdentifier = QStringLiteral("ReceiveReuestCell"),
                               QWidget *parent = nullptr);

    void awakeFromNib();
    void UpdateFrames();

    // A free cell of the table, or one loaded from the nib, filled with the request row: the
    // buttons tagged with the row number, the title and the photo.
    static ReceiveReuestCell *dequeueFilled(platform::TableView *tableView, const QJsonObject &request, int row);

    // Outlets.
    QPushButton *btn_accept;
    QPushButton *btn_reject;
    QPushButton *btn_send;
    QLabel *lbl_title;
    platform::ImageView *img_icon;
    QWidget *back_view;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutOutlets();
};
