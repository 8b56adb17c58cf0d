/*
 * Builds an incoming-request row from the RequestRowLook parts: a card with the sender's photo and
 * name, and Accept, Reject and Accept && Send buttons. The constructor runs awakeFromNib, which
 * calls UpdateFrames to round the photo, shadow the card and outline the buttons. dequeueFilled
 * reuses or creates a cell, tags each button with the row so that a button's tag gives its row,
 * and shows the requester. resizeEvent places every part from the cell's current size.
 */
#include "connections/ReceiveReuestCell.h"

#include "connections/RequestRowLook.h"
#include "core/net/QmRemoveNull.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>

using namespace platform;
using namespace RequestRowLook;

namespace {
constexpr int kMargin = 8;
constexpr int kPhoto = 64;
constexpr int kButtonHeight = 28;
} // namespace

ReceiveReuestCell::ReceiveReuestCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(reuseIdentifier, parent)
{
    back_view = makeCard(this);
    img_icon = makePhoto(back_view);
    lbl_title = makeName(back_view);
    btn_accept = makeAnswerButton(QStringLiteral("Accept"), kAcceptGreen, QStringLiteral("btn_accept"), back_view);
    btn_reject = makeAnswerButton(QStringLiteral("Reject"), kRejectRed, QStringLiteral("btn_reject"), back_view);
    // A single & in a QPushButton title marks a shortcut, so && is needed to show one &.
    btn_send = makeAnswerButton(QStringLiteral("Accept && Send"), kSendText, QStringLiteral("btn_send"), back_view);
    awakeFromNib();
}

void ReceiveReuestCell::awakeFromNib()
{
    UpdateFrames();
}

void ReceiveReuestCell::UpdateFrames()
{
    back_view = roundPhotoAndShadowCard(back_view, img_icon);
    outlineAnswerButtons(btn_accept, btn_reject, btn_send);
}

ReceiveReuestCell *ReceiveReuestCell::dequeueFilled(TableView *tableView, const QJsonObject &request, int row)
{
    auto *cell = qobject_cast<ReceiveReuestCell *>(
        tableView->dequeueReusableCellWithIdentifier(QStringLiteral("ReceiveReuestCell")));
    if (!cell)
        cell = new ReceiveReuestCell(QStringLiteral("ReceiveReuestCell"));
    setTag(cell->btn_accept, row);
    setTag(cell->btn_reject, row);
    setTag(cell->btn_send, row);

    // A missing key gives empty text through toString. For personal_image, showRequester turns
    // empty text into dummy_face.png.
    const QJsonObject dict = QmRemoveNull::sharedInstance().filterNullsDictionary(request, true);
    showRequester(cell->lbl_title, cell->img_icon, dict.value(QLatin1String("full_name")).toString(),
                  dict.value(QLatin1String("personal_image")).toString());
    return cell;
}

void ReceiveReuestCell::resizeEvent(QResizeEvent *event)
{
    TableViewCell::resizeEvent(event);
    layoutOutlets();
}

void ReceiveReuestCell::layoutOutlets()
{
    back_view->setGeometry(kMargin, kMargin / 2, width() - 2 * kMargin, height() - kMargin);
    const int inner = back_view->width() - 2 * kMargin;
    img_icon->setGeometry(kMargin, kMargin, kPhoto, kPhoto);
    lbl_title->setGeometry(2 * kMargin + kPhoto, kMargin, inner - kPhoto - kMargin, kPhoto);
    // The buttons sit along the card's bottom edge. With a 120-high row the card is 112 high, so
    // top is 112 - 8 - 28 = 76.
    const int top = back_view->height() - kMargin - kButtonHeight;
    const int gap = 6;
    // "Accept & Send" is the longest title: it gets the widest button.
    const int width = (inner - 2 * gap) * 3 / 10;
    btn_accept->setGeometry(kMargin, top, width, kButtonHeight);
    btn_reject->setGeometry(kMargin + width + gap, top, width, kButtonHeight);
    btn_send->setGeometry(kMargin + 2 * (width + gap), top, inner - 2 * (width + gap), kButtonHeight);
}
