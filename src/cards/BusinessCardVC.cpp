/*
 * Fills the shared card page with a business card. The constructor hands CardScreen the page's
 * titles, object names, endpoints, editor and retry tag. loadView adds the card-image panel, and
 * showCard writes the fetched card into the fields, the experience list and that panel. The
 * experience table reads its rows from array_list. Two LayoutConstraints carry the panel heights
 * into the layout pass, and placeLowerViews stacks the card image under the experience panel.
 * Tapping the card image pushes the full-size viewer.
 */
#include "cards/BusinessCardVC.h"

#include "cards/BusinessCardCell.h"
#include "cards/CardTexts.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/LayoutConstraint.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QLineEdit>

using namespace CardScreenParts;

namespace {

// Height of the experience panel with no entries: the 40-pixel section title plus one 60-pixel "No
// work experience" row.
constexpr double kNoExperienceHeight = 100;

} // namespace

// The Page fields in order are the header title, the first field's caption, the bottom panel's
// title, the title label and table object names, what Edit opens, the own and other-person
// endpoints, and the retry tag.
BusinessCardVC::BusinessCardVC()
    : CardScreen({QStringLiteral("Business Card"), QStringLiteral("Designation"), QStringLiteral("Work Experience"),
                  QStringLiteral("experienceTitle"), QStringLiteral("tbl_list"),
                  [](platform::ViewController *from) { return pushScene<EditBusinessCardVC>(from); },
                  QStringLiteral("getBusinessProfile"), QStringLiteral("getCustomerBusinessProfile"),
                  RetryTags::BusinessCard})
{
}

// The shared page, then the photographed card under the experience.
void BusinessCardVC::loadView()
{
    CardScreen::loadView();
    tbl_list = bottomTable();
    // Uses a width of at least 375, as the shared loadView does, because the real width may not be
    // known yet; placeLowerViews sets the final frame.
    const int panelWidth = qMax(view()->width(), 375) - 2 * kMargin;

    view_businessCard = ScreenChrome::makePanel(pageContent(), QStringLiteral("view_businessCard"));
    // The height stays 0 until showCard learns whether the card has an image.
    view_businessCard->setGeometry(kMargin, 0, panelWidth, 0);
    img_businessCard = new platform::ImageView(view_businessCard);
    img_businessCard->setObjectName(QStringLiteral("img_businessCard"));
    img_businessCard->setContentMode(platform::ImageView::ScaleAspectFit);
    auto *tap = new platform::TapGestureRecognizer;
    tap->addTarget(this, [this](platform::GestureRecognizer *recognizer) { ViewBusinessCardClicK(recognizer); });
    platform::addGestureRecognizer(view_businessCard, tap);
    view_businessCard->hide();

    // Starts at 0. Every change of its constant schedules a layout pass, which gives the panel
    // that height.
    CardView_HConstraints = new LayoutConstraint(0, this);
    connect(CardView_HConstraints, &LayoutConstraint::constantChanged, this, [this] { setNeedsLayout(); });
}

void BusinessCardVC::viewDidLoad()
{
    CardScreen::viewDidLoad();
    // Empty until the card arrives, so the table shows only its placeholder row.
    array_list = QJsonArray();
    // withPanelShadow answers the widget to keep, so the outlet takes its return value.
    view_businessCard = withPanelShadow(view_businessCard);
    platform::layerOf(img_businessCard).masksToBounds = true;
    platform::applyLayer(img_businessCard);
    GetBusinessProfile_HTTPConnaction();
    setNeedsLayout();
}

void BusinessCardVC::showCard(const QJsonObject &d)
{
    StoreManager *store = StoreManager::shared();
    // Only the signed-in user's own card may feed the own-card editor.
    if (!isOtherPersonsCard()) {
        store->BusinessProfileUpdate(d);
        ownCardFetched();
    }

    const QString professionalName = fieldText(d, QStringLiteral("professional_name"));
    // Prefers professional_name, and falls back to full_name when it is empty.
    lbl_name->setText(!professionalName.isEmpty() ? professionalName : fieldText(d, QStringLiteral("full_name")));
    txt_mobile->setText(CardTexts::mobileText(d, QStringLiteral("business_dial_code"), QStringLiteral("business_mobile")));
    txt_job_title->setText(fieldText(d, QStringLiteral("designation")));
    txt_email->setText(fieldText(d, QStringLiteral("business_email")));
    txt_location->setText(fieldText(d, QStringLiteral("business_location")));
    const QJsonValue experience = d.value(QStringLiteral("experience"));
    // A missing or non-array "experience" value becomes an empty list. The table then shows the
    // single "No work experience" row.
    array_list = experience.isArray() ? experience.toArray() : QJsonArray();

    showPhoto(fieldText(d, QStringLiteral("business_image")), QStringLiteral("business_image"),
              store->global_business_image, QStringLiteral("UserBusinessImage"));

    bottom_view->show();
    if (!array_list.isEmpty())
        tbl_list->reloadData();
    // Setting the constant schedules a layout pass through the constraint's signal.
    bottomView_HConstraints->setConstant(experienceHeight());

    const QString card = fieldText(d, QStringLiteral("business_card"));
    // With an image the panel is 180 high and shown. Without one it is hidden at height 0, and the
    // URL is cleared so the viewer gets no stale address.
    if (!card.isEmpty()) {
        str_business_card_url = CardTexts::cardImageURL(card);
        img_businessCard->setImageWithURL(QUrl(str_business_card_url));
        CardView_HConstraints->setConstant(kCardImageHeight);
        view_businessCard->show();
    } else {
        CardView_HConstraints->setConstant(0);
        view_businessCard->hide();
        str_business_card_url = QStringLiteral("");
    }
    setNeedsLayout();
}

double BusinessCardVC::experienceHeight() const
{
    // Three entries give 60 * 3 + 40 = 220. No entries give 100.
    return array_list.isEmpty() ? kNoExperienceHeight : kRowHeight * array_list.size() + kSectionTitleHeight;
}

// The viewer reads the URL from its "str_img_url" property, and whose card it is from "str_type".
void BusinessCardVC::ViewBusinessCardClicK(QObject *sender)
{
    Q_UNUSED(sender)
    pushScene<ViewBusinessCardVC>(this, [this](platform::ViewController &viewer) {
        viewer.setProperty("str_img_url", str_business_card_url);
        // Another person's card image is for looking at only.
        viewer.setProperty("str_type", str_type);
    });
}

void BusinessCardVC::ProfileClicK(QObject *sender)
{
    Q_UNUSED(sender)
}

void BusinessCardVC::EditCardOption(const QPixmap &image)
{
    Q_UNUSED(image)
}

void BusinessCardVC::DeleteCardOption(const QPixmap &image)
{
    Q_UNUSED(image)
}

int BusinessCardVC::numberOfRowsInSection(platform::TableView *, int)
{
    // Always at least one row, so the empty list still shows its placeholder text.
    return array_list.isEmpty() ? 1 : array_list.size();
}

platform::TableViewCell *BusinessCardVC::cellForRowAtIndexPath(platform::TableView *tableView,
                                                               const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<BusinessCardCell *>(tableView->dequeueReusableCellWithIdentifier(BusinessCardCell::kIdentifier));
    if (!cell)
        cell = new BusinessCardCell;
    if (!array_list.isEmpty()) {
        const QJsonObject entry = array_list.at(indexPath.row).toObject();
        // Cells are reused, so each branch sets the title's visibility and the subtitle's
        // alignment again. The separator is hidden under the last entry only.
        cell->lbl_bottom_line->setHidden(indexPath.row == array_list.size() - 1);
        cell->lbl_title->setHidden(false);
        cell->lbl_title->setText(fieldText(entry, QStringLiteral("company_name")));
        cell->lbl_sub_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        cell->lbl_sub_title->setText(CardTexts::experienceText(entry.value(QStringLiteral("duration"))));
    } else {
        cell->lbl_title->setHidden(true);
        cell->lbl_sub_title->setText(QStringLiteral("No work experience"));
        cell->lbl_sub_title->setAlignment(Qt::AlignCenter);
    }
    return cell;
}

double BusinessCardVC::heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &)
{
    return kRowHeight;
}

void BusinessCardVC::viewDidLayoutSubviews()
{
    // Runs between the two placements of every layout pass, so the rows and the panel height
    // follow array_list each time.
    tbl_list->reloadData();
    bottomView_HConstraints->setConstant(experienceHeight());
    roundBottomCorners(tbl_list, 6);
}

// The photographed card under the experience.
int BusinessCardVC::placeLowerViews(int y, int panelWidth)
{
    // The constraint holds either 0 or kCardImageHeight (180); the image sits inset by 10 on each
    // side.
    const int cardHeight = qRound(CardView_HConstraints->constant());
    view_businessCard->setGeometry(kMargin, y, panelWidth, cardHeight);
    img_businessCard->setGeometry(10, 10, panelWidth - 20, qMax(0, cardHeight - 20));
    // A hidden or zero-height card panel adds no space, so y stays where the experience panel
    // ended.
    if (!view_businessCard->isHidden() && cardHeight > 0)
        y += cardHeight + kMargin;
    return y;
}
