/*
 * Builds the contact row by hand: a red delete button, created hidden, under a white content card
 * that holds the photo, labels, row button and badges. Two LayoutConstraint objects hold the
 * card's leading space and width. Whenever either constant changes, or the cell is resized,
 * layoutContent recomputes every frame from them. Moving the leading space from 10 to -60 slides
 * the card left so that its right end no longer covers the delete button. awakeFromNib runs at the
 * end of the constructor: it rounds the photo and badges, shadows the card and attaches the two
 * swipe recognizers.
 */
#include "connections/HomeContactsCell.h"

#include "core/ui/LayoutConstraint.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kBackTop = 5;
constexpr int kDeleteWidth = 60;
constexpr int kBadgeHeight = 24;

// A centred label with the given text on the given background colour. Its round corners come
// later, in awakeFromNib, once its height is set.
QLabel *makeBadge(QWidget *parent, const QString &objectName, const QString &text, const QColor &colour)
{
    QLabel *badge = ScreenChrome::makeLabel(parent, objectName, 10, true);
    badge->setText(text);
    badge->setAlignment(Qt::AlignCenter);
    platform::setBackgroundColor(badge, colour);
    return badge;
}

} // namespace

HomeContactsCell::HomeContactsCell(QWidget *parent) : platform::TableViewCell(kIdentifier, parent)
{
    // The badges' own style is their layer's (colour, round corners), which replaces any style
    // of theirs: their white text comes from the row.
    setStyleSheet(QStringLiteral("QLabel#lbl_friendly, QLabel#lbl_business { color: white; }"));
    // The nib: the delete button lies under the right end of the content, which covers it
    // while the row is closed.
    btn_delete = new QPushButton(QStringLiteral("Delete"), this);
    btn_delete->setObjectName(QStringLiteral("btn_delete"));
    btn_delete->setStyleSheet(QStringLiteral("QPushButton { background: #e53935; color: white; border: none;"
                                             " border-radius: 10px; font-weight: bold; }"));
    btn_delete->hide();

    // view_back is created after btn_delete, so as the later sibling it paints on top and covers
    // the button while the row is closed.
    view_back = new QWidget(this);
    view_back->setObjectName(QStringLiteral("view_back"));
    platform::setBackgroundColor(view_back, Qt::white);

    img_icon = new platform::ImageView(view_back);
    img_icon->setObjectName(QStringLiteral("img_icon"));
    img_icon->setContentMode(platform::ImageView::ScaleAspectFill);
    img_icon->setGeometry(10, 10, 60, 60);

    lbl_title = ScreenChrome::makeLabel(view_back, QStringLiteral("lbl_title"), 13, true);
    lbl_sub_title = ScreenChrome::makeLabel(view_back, QStringLiteral("lbl_sub_title"), 11);
    lbl_sub_title->setStyleSheet(QStringLiteral("color: #666666;"));
    lbl_date = ScreenChrome::makeLabel(view_back, QStringLiteral("lbl_date"), 10);
    lbl_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_date->setStyleSheet(QStringLiteral("color: #888888;"));

    btn_add = new QPushButton(view_back);
    btn_add->setObjectName(QStringLiteral("btn_add"));
    btn_add->setFlat(true);

    lbl_i_shared = ScreenChrome::makeLabel(view_back, QStringLiteral("lbl_i_shared"), 10);
    lbl_i_shared->setStyleSheet(QStringLiteral("color: #107be5;"));
    lbl_friendly = makeBadge(view_back, QStringLiteral("lbl_friendly"), QStringLiteral("Friendly"), QColor(0x4f, 0x8f, 0x00));
    lbl_business = makeBadge(view_back, QStringLiteral("lbl_business"), QStringLiteral("Business"), QColor(0x10, 0x7b, 0xe5));
    // The badges get their 24-pixel height here, before awakeFromNib reads height(). That gives a
    // corner radius of 12, which makes each badge a pill.
    lbl_friendly->setGeometry(140, 60, 70, kBadgeHeight);
    lbl_business->setGeometry(215, 60, 70, kBadgeHeight);
    lbl_i_shared->setGeometry(80, 60, 55, kBadgeHeight);

    // Both constants start at the closed values: 10 leading space and 355 width. Each later change
    // reruns layoutContent, so setting leftSpace_Constraint alone moves the card.
    leftSpace_Constraint = new LayoutConstraint(kClosedLeftSpace, this);
    backView_WContraint = new LayoutConstraint(355, this);
    connect(leftSpace_Constraint, &LayoutConstraint::constantChanged, this, &HomeContactsCell::layoutContent);
    connect(backView_WContraint, &LayoutConstraint::constantChanged, this, &HomeContactsCell::layoutContent);

    // Default size of 375 by 100; with kBackTop 5 this makes the card 90 high.
    resize(375, 100);
    awakeFromNib();
}

void HomeContactsCell::awakeFromNib()
{
    platform::Layer &icon = platform::layerOf(img_icon);
    icon.masksToBounds = true;
    icon.cornerRadius = 10;
    platform::applyLayer(img_icon);

    for (QLabel *badge : {lbl_business, lbl_friendly}) {
        platform::Layer &layer = platform::layerOf(badge);
        layer.masksToBounds = true;
        layer.cornerRadius = badge->height() / 2.0;
        platform::applyLayer(badge);
    }

    // The field takes whatever widget assignShdowOpacity returns, so later layout works on that
    // widget.
    view_back = assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 10, Qt::lightGray, 0.5, view_back);

    // Each recognizer watches the card, not the whole cell, and is limited to one direction.
    swipe_left = new platform::SwipeGestureRecognizer;
    swipe_right = new platform::SwipeGestureRecognizer;
    platform::addGestureRecognizer(view_back, swipe_left);
    platform::addGestureRecognizer(view_back, swipe_right);
    swipe_left->setDirection(platform::SwipeGestureRecognizer::Direction::Left);
    swipe_right->setDirection(platform::SwipeGestureRecognizer::Direction::Right);
}

void HomeContactsCell::resizeEvent(QResizeEvent *event)
{
    platform::TableViewCell::resizeEvent(event);
    layoutContent();
}

// The frames that the two constraints decide: the content's leading space and width, and the
// delete button at the right end of a row of the content's closed width.
void HomeContactsCell::layoutContent()
{
    // Defaults: left 10, width 355, height 100. This gives rowHeight 90 and closedRight 365. The
    // delete button then spans x 305 to 359 and y 28 to 72, and the card covers x 10 to 365. With
    // left at -60 the card ends at 295, which uncovers the button.
    const int left = qRound(leftSpace_Constraint->constant());
    const int width = qRound(backView_WContraint->constant());
    const int rowHeight = height() - 2 * kBackTop;
    // closedRight uses kClosedLeftSpace, not the current left, so the button stays in place while
    // the card slides over it.
    const int closedRight = qRound(kClosedLeftSpace) + width;
    btn_delete->setGeometry(closedRight - kDeleteWidth, kBackTop + (rowHeight - 44) / 2, kDeleteWidth - 6, 44);
    view_back->setGeometry(left, kBackTop, width, rowHeight);
    // Label frames are in the card's coordinates and start at x 80, right of the 60-pixel photo at
    // x 10. At width 355: inner is 275, the title is 185 wide, the subtitle 265, the date sits at
    // x 255 and the row button at x 311.
    const int inner = width - 80;
    lbl_title->setGeometry(80, 12, inner - 90, 20);
    lbl_sub_title->setGeometry(80, 34, inner - 10, 18);
    lbl_date->setGeometry(width - 100, 12, 90, 18);
    btn_add->setGeometry(width - 44, 36, 34, 34);
}
