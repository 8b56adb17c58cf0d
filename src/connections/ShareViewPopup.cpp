/*
 * Builds a dimmed popup whose panel offers two pictures, the signed-in user's friendly and
 * business photos, each with a tick label and a flat button laid over it. Tapping a picture button
 * records the choice in variation_id and shows only that picture's tick. The View button passes
 * the choice to delegates and closes the popup. Because of WA_DeleteOnClose, both closing paths
 * delete the widget. resetAndFill runs once at the end of the constructor, after every widget it
 * touches exists.
 */
#include "connections/ShareViewPopup.h"

#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "core/ui/ScreenChrome.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>

using namespace platform;

namespace {

// The pictures sit 35 from each panel edge: with 315 and 110 the friendly one is at x 35 and the
// business one at 315 - 35 - 110 = 170.
constexpr int kPanelWidth = 315;
constexpr int kPictureSize = 110;

} // namespace

ShareViewPopup::ShareViewPopup(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShareViewPopup"));
    // CloseClick and SubmitClick both call close(), which then deletes the popup, so any pointer
    // still held to it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Half-transparent black over the whole widget, so the screen behind shows dimmed around the
    // panel.
    setBackgroundColor(this, QColor(0, 0, 0, 128));

    QWidget *panel = ScreenChrome::makePanel(this, QStringLiteral("chooserPanel"));
    panel->setGeometry(30, 170, kPanelWidth, 320);
    layerOf(panel).cornerRadius = 12;
    applyLayer(panel);

    lbl_popup_share_message_1 = ScreenChrome::makeLabel(panel, QStringLiteral("lbl_popup_share_message_1"), 15, true);
    lbl_popup_share_message_1->setAlignment(Qt::AlignCenter);
    lbl_popup_share_message_1->setGeometry(40, 10, kPanelWidth - 80, 28);
    lbl_popup_title = ScreenChrome::makeLabel(panel, QStringLiteral("lbl_popup_title"), 12);
    lbl_popup_title->setAlignment(Qt::AlignCenter);
    lbl_popup_title->setGeometry(10, 42, kPanelWidth - 20, 22);
    auto *close = new QPushButton(QStringLiteral("✕"), panel);
    close->setObjectName(QStringLiteral("btn_close"));
    close->setFlat(true);
    close->setGeometry(kPanelWidth - 42, 8, 34, 30);
    connect(close, &QPushButton::clicked, this, &ShareViewPopup::CloseClick);

    // Each picture gets a caption label below it, at y 80 + 110 + 6 = 196, named after the image
    // plus "_caption".
    const auto picture = [panel](int x, const QString &name, const QString &caption) {
        auto *image = new ImageView(panel);
        image->setObjectName(name);
        image->setContentMode(ImageView::ScaleAspectFill);
        image->setGeometry(x, 80, kPictureSize, kPictureSize);
        layerOf(image).cornerRadius = 10;
        layerOf(image).masksToBounds = true;
        applyLayer(image);
        QLabel *label = ScreenChrome::makeLabel(panel, name + QStringLiteral("_caption"), 12);
        label->setText(caption);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(x, 80 + kPictureSize + 6, kPictureSize, 20);
        return image;
    };
    img_friendly = picture(35, QStringLiteral("img_friendly"), QStringLiteral("Friendly"));
    img_business = picture(kPanelWidth - 35 - kPictureSize, QStringLiteral("img_business"), QStringLiteral("Business"));
    // A tick takes the geometry of the picture it covers, so it must be made after that picture is
    // placed.
    const auto tick = [panel](QWidget *over, const QString &name) {
        auto *mark = new QLabel(QStringLiteral("✓"), panel);
        mark->setObjectName(name);
        mark->setAlignment(Qt::AlignCenter);
        mark->setStyleSheet(QStringLiteral("color: white; font-size: 40px; font-weight: bold;"));
        mark->setGeometry(over->geometry());
        return mark;
    };
    img_friendly_tick = tick(img_friendly, QStringLiteral("img_friendly_tick"));
    img_business_tick = tick(img_business, QStringLiteral("img_business_tick"));
    // The buttons are made last, so as later siblings they stack above the image and tick and
    // receive the clicks.
    const auto pictureButton = [this, panel](QWidget *over, const QString &name, int tag) {
        auto *button = new QPushButton(panel);
        button->setObjectName(name);
        button->setFlat(true);
        button->setGeometry(over->geometry());
        setTag(button, tag);
        addTarget(button, this, [this](QAbstractButton *sender) { ClickOnCard(sender); });
        return button;
    };
    // Tag 0 is business and tag 1 is friendly; ClickOnCard turns any nonzero tag into 1.
    btn_business = pictureButton(img_business, QStringLiteral("btn_business"), 0);
    btn_friendly = pictureButton(img_friendly, QStringLiteral("btn_friendly"), 1);

    btn_share = new QPushButton(QStringLiteral("View"), panel);
    btn_share->setObjectName(QStringLiteral("btn_share"));
    btn_share->setGeometry(90, 260, kPanelWidth - 180, 40);
    btn_share->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 8px; font-weight: bold; }")
                                 .arg(QLatin1String(ScreenChrome::kAccent)));
    connect(btn_share, &QPushButton::clicked, this, &ShareViewPopup::SubmitClick);
    // Must come after every widget is built, since it fills the images and hides the ticks.
    resetAndFill();
}

void ShareViewPopup::resetAndFill()
{
    // -1 means nothing is chosen yet; SubmitClick refuses to go on while it holds.
    variation_id = -1;
    const StoreManager *store = StoreManager::shared();
    // An empty URL shows the bundled placeholder face; otherwise the URL is loaded with that
    // placeholder passed along.
    const auto fill = [](ImageView *image, const QString &url) {
        if (url.isEmpty())
            setImageViewImage(image, QStringLiteral("dummy_face.png"));
        else
            setImageViewURL(image, url, QStringLiteral("dummy_face.png"));
    };
    fill(img_friendly, store->global_personal_image);
    fill(img_business, store->global_business_image);
    img_friendly_tick->hide();
    img_business_tick->hide();
    // Clears both buttons' background and image so the pictures show through them.
    for (QPushButton *button : {btn_friendly, btn_business}) {
        setBackgroundColor(button, Qt::transparent);
        setButtonImage(button, QString());
    }
    lbl_popup_share_message_1->setText(QStringLiteral("View Card"));
    lbl_popup_title->setText(QStringLiteral("Please select card to view"));
}

void ShareViewPopup::markTick(QWidget *tick, bool chosen)
{
    // A chosen tick lays a half-transparent green wash with the check mark over its picture; an
    // unchosen one is made transparent and hidden.
    setBackgroundColor(tick, chosen ? QColor::fromRgbF(79 / 255.0, 143 / 255.0, 0, 0.5) : QColor(Qt::transparent));
    tick->setVisible(chosen);
}

void ShareViewPopup::ClickOnCard(QAbstractButton *sender)
{
    // The business button (tag 0) gives 0 and the friendly button (tag 1) gives 1; exactly one
    // tick shows after any tap.
    variation_id = tagOf(sender) != 0 ? 1 : 0;
    markTick(img_friendly_tick, variation_id == 1);
    markTick(img_business_tick, variation_id == 0);
}

void ShareViewPopup::SubmitClick()
{
    // With nothing chosen, a toast asks for a choice and the popup stays open.
    if (variation_id == -1) {
        Toast::show(this, QStringLiteral("Please select card type to view"), 0.1);
        return;
    }
    // If no delegate is set, the choice is dropped but the popup still closes.
    if (delegates)
        delegates->ShowSHarePopUpClickOption(variation_id);
    close(); // deletes it
}

void ShareViewPopup::CloseClick()
{
    close(); // deletes it
}
