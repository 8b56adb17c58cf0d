#include "connections/RequestsListCell.h"

#include "core/store/RequestlistModel.h"
#include "core/ui/NamedImage.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>

using namespace platform;

namespace {
const QColor kLightGray = QColor::fromRgbF(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0);
constexpr int kMargin = 8;
constexpr int kPhoto = 64;
constexpr int kCheck = 36;
} // namespace

RequestsListCell::RequestsListCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(reuseIdentifier, parent)
{
    back_view = new QWidget(this);
    back_view->setObjectName(QStringLiteral("back_view"));
    setBackgroundColor(back_view, Qt::white);
    btn_check = new QPushButton(back_view);
    btn_check->setObjectName(QStringLiteral("btn_check"));
    btn_check->setFlat(true);
    btn_check->setCursor(Qt::PointingHandCursor);
    btn_check->setIconSize(QSize(24, 24));
    img_icon = new ImageView(back_view);
    img_icon->setContentMode(ImageView::ScaleAspectFill);
    lbl_title = new QLabel(back_view);
    lbl_title->setObjectName(QStringLiteral("lbl_title"));
    lbl_title->setTextFormat(Qt::PlainText);
    lbl_title->setWordWrap(true);
    QFont titleFont = lbl_title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lbl_title->setFont(titleFont);
    awakeFromNib();
}

void RequestsListCell::awakeFromNib()
{
    layerOf(img_icon).masksToBounds = true;
    layerOf(img_icon).cornerRadius = 10;
    applyLayer(img_icon);
    back_view = assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 10, kLightGray, 0.5, back_view);
}

RequestsListCell *RequestsListCell::dequeueFilled(TableView *tableView, const RequestlistModel &record, int row,
                                                  bool ticked)
{
    auto *cell = qobject_cast<RequestsListCell *>(
        tableView->dequeueReusableCellWithIdentifier(QStringLiteral("RequestsListCell")));
    if (!cell)
        cell = new RequestsListCell(QStringLiteral("RequestsListCell"));
    setTag(cell->btn_check, row);
    cell->lbl_title->setText(record.full_name);
    // The photo comes as a full URL already: no image base in front.
    if (record.personal_image == QLatin1String(""))
        setImageViewImage(cell->img_icon, QStringLiteral("dummy_face.png"));
    else
        setImageViewURL(cell->img_icon, record.personal_image, QStringLiteral("dummy_face.png"));
    setButtonImage(cell->btn_check, ticked ? QStringLiteral("tick_green") : QStringLiteral("untick_grey"));
    return cell;
}

void RequestsListCell::resizeEvent(QResizeEvent *event)
{
    TableViewCell::resizeEvent(event);
    back_view->setGeometry(kMargin, kMargin / 2, width() - 2 * kMargin, height() - kMargin);
    const int middle = back_view->height() / 2;
    btn_check->setGeometry(kMargin, middle - kCheck / 2, kCheck, kCheck);
    img_icon->setGeometry(2 * kMargin + kCheck, middle - kPhoto / 2, kPhoto, kPhoto);
    const int titleX = 3 * kMargin + kCheck + kPhoto;
    lbl_title->setGeometry(titleX, kMargin, back_view->width() - titleX - kMargin, back_view->height() - 2 * kMargin);
}
