/*
 * Builds a request-list row: a card holding a flat tick button, the rounded photo and the bold
 * name, all styled through RequestRowLook. dequeueFilled reuses a free cell or makes a new one. It
 * tags the tick button with the row and sets its tick_green or untick_grey image from the caller's
 * ticked flag, so the cell keeps no tick state of its own. resizeEvent centres the tick and photo
 * vertically and gives the name the rest of the card.
 */
#include "connections/RequestsListCell.h"

#include "connections/RequestRowLook.h"
#include "core/store/RequestlistModel.h"
#include "core/ui/NamedImage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>

using namespace platform;

namespace {
constexpr int kMargin = 8;
constexpr int kPhoto = 64;
constexpr int kCheck = 36;
} // namespace

RequestsListCell::RequestsListCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(reuseIdentifier, parent)
{
    back_view = RequestRowLook::makeCard(this);
    btn_check = new QPushButton(back_view);
    btn_check->setObjectName(QStringLiteral("btn_check"));
    btn_check->setFlat(true);
    btn_check->setCursor(Qt::PointingHandCursor);
    btn_check->setIconSize(QSize(24, 24));
    img_icon = RequestRowLook::makePhoto(back_view);
    lbl_title = RequestRowLook::makeName(back_view);
    awakeFromNib();
}

void RequestsListCell::awakeFromNib()
{
    back_view = RequestRowLook::roundPhotoAndShadowCard(back_view, img_icon);
}

RequestsListCell *RequestsListCell::dequeueFilled(TableView *tableView, const RequestlistModel &record, int row,
                                                  bool ticked)
{
    auto *cell = qobject_cast<RequestsListCell *>(
        tableView->dequeueReusableCellWithIdentifier(QStringLiteral("RequestsListCell")));
    if (!cell)
        cell = new RequestsListCell(QStringLiteral("RequestsListCell"));
    setTag(cell->btn_check, row);
    RequestRowLook::showRequester(cell->lbl_title, cell->img_icon, record.full_name, record.personal_image);
    // The image is set on every fill, because a reused cell can still show the previous row's
    // tick.
    setButtonImage(cell->btn_check, ticked ? QStringLiteral("tick_green") : QStringLiteral("untick_grey"));
    return cell;
}

void RequestsListCell::resizeEvent(QResizeEvent *event)
{
    TableViewCell::resizeEvent(event);
    back_view->setGeometry(kMargin, kMargin / 2, width() - 2 * kMargin, height() - kMargin);
    // With a 100-high row the card is 92 high and the middle is 46. The tick sits at y 28, the
    // photo at y 14, and the name starts at x 124.
    const int middle = back_view->height() / 2;
    btn_check->setGeometry(kMargin, middle - kCheck / 2, kCheck, kCheck);
    img_icon->setGeometry(2 * kMargin + kCheck, middle - kPhoto / 2, kPhoto, kPhoto);
    const int titleX = 3 * kMargin + kCheck + kPhoto;
    lbl_title->setGeometry(titleX, kMargin, back_view->width() - titleX - kMargin, back_view->height() - 2 * kMargin);
}
