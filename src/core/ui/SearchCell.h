#pragma once
// One row of the country search: the flag and "+<dial code> - <name>".
#include "platform/ui/TableViewCell.h"

class QLabel;

namespace platform {
class ImageView;
}

class SearchCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    explicit SearchCell(QWidget *parent = nullptr);

    QLabel *lbl_title = nullptr;
    platform::ImageView *img_icon = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
