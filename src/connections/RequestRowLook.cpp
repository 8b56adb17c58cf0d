/*
 * Factory functions that build and style the shared parts of a request row, each one a new child
 * of the given parent. The request cells call makeCard, makePhoto, makeName and makeAnswerButton
 * in their constructors, then roundPhotoAndShadowCard and outlineAnswerButtons once the parts
 * exist. showRequester fills the name and photo each time a row is filled. The three exported
 * colours are for the buttons; the light gray stays private and is used for the card's shadow and
 * the send button's outline.
 */
#include "connections/RequestRowLook.h"

#include "core/ui/NamedImage.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>

using namespace platform;

namespace RequestRowLook {

namespace {
const QColor kLightGray = QColor::fromRgbF(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0);
} // namespace

const QColor kAcceptGreen = QColor::fromRgbF(79.0 / 255.0, 143.0 / 255.0, 0.0, 1.0);
const QColor kRejectRed = QColor::fromRgbF(1.0, 38.0 / 255.0, 0.0, 1.0);
const QColor kSendText = QColor(51, 51, 51);

QWidget *makeCard(QWidget *cell)
{
    auto *card = new QWidget(cell);
    card->setObjectName(QStringLiteral("back_view"));
    setBackgroundColor(card, Qt::white);
    return card;
}

ImageView *makePhoto(QWidget *card)
{
    auto *photo = new ImageView(card);
    photo->setContentMode(ImageView::ScaleAspectFill);
    return photo;
}

QLabel *makeName(QWidget *card)
{
    auto *name = new QLabel(card);
    name->setObjectName(QStringLiteral("lbl_title"));
    // Plain text, so a name with markup characters shows as written instead of being read as rich
    // text.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    QFont font = name->font();
    font.setPixelSize(16);
    font.setBold(true);
    name->setFont(font);
    return name;
}

QWidget *roundPhotoAndShadowCard(QWidget *card, ImageView *photo)
{
    layerOf(photo).masksToBounds = true;
    layerOf(photo).cornerRadius = 10;
    applyLayer(photo);
    return assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 10, kLightGray, 0.5, card);
}

void showRequester(QLabel *name, ImageView *photo, const QString &fullName, const QString &photoURL)
{
    name->setText(fullName);
    // Only the empty string picks the bundled image directly. Any other text goes to
    // setImageViewURL, which is also given dummy_face.png.
    if (photoURL == QLatin1String(""))
        setImageViewImage(photo, QStringLiteral("dummy_face.png"));
    else
        setImageViewURL(photo, photoURL, QStringLiteral("dummy_face.png"));
}

QPushButton *makeAnswerButton(const QString &title, const QColor &textColor, const QString &name, QWidget *parent)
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

void outlineAnswerButtons(QPushButton *accept, QPushButton *reject, QPushButton *send)
{
    // The same call as the card's shadow, with 4 in place of 10 and each button's own colour; the
    // send button gets the light gray.
    assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 4, kAcceptGreen, 0.5, accept);
    assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 4, kRejectRed, 0.5, reject);
    assignShdowOpacity(0, QSizeF(0, 0), Qt::transparent, 0, 4, kLightGray, 0.5, send);
}

} // namespace RequestRowLook
