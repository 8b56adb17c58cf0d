#include "connections/ReceiveReuestCell.h"

#include "core/net/QmRemoveNull.h"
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
const QColor kAcceptGreen = QColor::fromRgbF(79.0 / 255.0, 143.0 / 255.0, 0.0, 1.0);
const QColor kRejectRed = QColor::fromRgbF(1.0, 38.0 / 255.0, 0.0, 1.0);
const QColor kSendText = QColor(51, 51, 51); // dark enough not to read as disabled
constexpr int kMargin = 8;
constexpr int kPhoto = 64;
constexpr int kButtonHeight = 28;

QPushButton *answerButton(const QString &title, const QColor &textColor, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, textColor);
    button->setPalette(palette);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}
} // namespace

ReceiveReuestCell::ReceiveReuestCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(reuseIdentifier, parent)
{
    back_view = new QWidget(this);
    back_view->setObjectName(QStringLiteral("back_view"));
    setBackgroundColor(back_view, Qt::white);
    img_icon = new ImageView(back_view);
    img_icon->setContentMode(ImageView::ScaleAspectFill);
    lbl_title = new QLabel(back_view);
    lbl_title->setTextFormat(Qt::PlainText);
    lbl_title->setWordWrap(true);
    lbl_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont titleFont = lbl_title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lbl_title->setFont(titleFont);
    btn_accept = answerButton(QStringLiteral("Accept"), kAcceptGreen, QStringLiteral("btn_accept"), back_view);
    btn_reject = answerButton(QStringLiteral("Reject"), kRejectRed, QStringLiteral("btn_reject"), back_view);
    btn_send = answerButton(QStringLiteral("Accept && Send"), kSendText, QStringLiteral("btn_send"), back_view);
    awakeFromNib();
}

void ReceiveReuestCell::awakeFromNib()
{
    UpdateFrames();
}

void ReceiveReuestCell::UpdateFrames()
{
    layerOf(img_icon).masksToBounds = true;
    layerOf(img_icon).cornerRadius = 10;
    applyLayer(img_icon);
    back_view = assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 10, kLightGray, 0.5, back_view);
    btn_accept = assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 4, kAcceptGreen, 0.5, btn_accept);
    btn_reject = assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 4, kRejectRed, 0.5, btn_reject);
    btn_send = assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 4, kLightGray, 0.5, btn_send);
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

    const QJsonObject dict = QmRemoveNull::sharedInstance().filterNullsDictionary(request, true);
    cell->lbl_title->setText(dict.value(QLatin1String("full_name")).toString());
    // The photo comes as a full URL already: no image base in front.
    const QString photo = dict.value(QLatin1String("personal_image")).toString();
    if (photo == QLatin1String(""))
        setImageViewImage(cell->img_icon, QStringLiteral("dummy_face.png"));
    else
        setImageViewURL(cell->img_icon, photo, QStringLiteral("dummy_face.png"));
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
    const int top = back_view->height() - kMargin - kButtonHeight;
    const int gap = 6;
    // "Accept & Send" is the longest title: it gets the widest button.
    const int width = (inner - 2 * gap) * 3 / 10;
    btn_accept->setGeometry(kMargin, top, width, kButtonHeight);
    btn_reject->setGeometry(kMargin + width + gap, top, width, kButtonHeight);
    btn_send->setGeometry(kMargin + 2 * (width + gap), top, inner - 2 * (width + gap), kButtonHeight);
}
