/*
 * Shows one person's friendly card and lets the viewer open its status pop-up. The constructor
 * gives CardScreen the titles, object names, edit-scene factory, two request names and retry tag
 * it is built with. Calls run in this order: loadView adds, under the shared page, a panel holding
 * a three-row table and the hidden dimmed status pop-up, and viewDidLoad resets the screen state
 * and starts the fetch. showCard then fills the labels, the hobby list, the gender ids, the
 * relationship texts and the status image from the card's JSON, and sizes both panels. One object
 * serves as data source and delegate for both tables and tells them apart by pointer, and
 * placeLowerViews places the lower panel after the shared layout.
 */
#include "cards/FriendlyCardVC.h"

#include "cards/BusinessCardCell.h"
#include "cards/CardTexts.h"
#include "cards/GenderInterests.h"
#include "cards/MyLikeGenderCell.h"
#include "core/net/ImageURL.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/DayWeekMonthCell.h"
#include "core/ui/LayoutConstraint.h"
#include "core/ui/NamedImage.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace CardScreenParts;

namespace {

// The rows of the three-row table.
enum MoreRow { kGenderRow = 0, kRelationshipRow = 1, kOpenRow = 2 };

// Takes a cell from the table's reuse queue when it is a Cell, otherwise makes a new one, so every
// Cell type used here needs a static kIdentifier.
template<typename Cell>
Cell *dequeueOrLoad(platform::TableView *tableView)
{
    if (auto *cell = qobject_cast<Cell *>(tableView->dequeueReusableCellWithIdentifier(Cell::kIdentifier)))
        return cell;
    return new Cell;
}

} // namespace

FriendlyCardVC::FriendlyCardVC()
    : CardScreen({QStringLiteral("Friendly Card"), QStringLiteral("Nick name"), QStringLiteral("Hobbies"),
                  QStringLiteral("hobbyTitle"), QStringLiteral("hobby_tbl_list"),
                  [](platform::ViewController *from) { return pushScene<EditPersonalCardVC>(from); },
                  QStringLiteral("getUserPersonalProfile"), QStringLiteral("getCustomerPersonalProfile"),
                  RetryTags::PersonalCard})
{
}

// The shared page, then the three-row table under the hobbies; the status pop-up covers everything.
void FriendlyCardVC::loadView()
{
    // The shared page must exist first: bottomTable, pageContent and view_sub_header all come from
    // it.
    CardScreen::loadView();
    hobby_tbl_list = bottomTable();
    QWidget *root = view();
    // At least 375 wide, so panel sizes stay positive before the window has its real width. At
    // width 0, for example, the panel is 375 - 2 * kMargin wide.
    const int width = qMax(root->width(), 375);
    const int panelWidth = width - 2 * kMargin;

    // Starts 0 tall; placeLowerViews gives it its real place and height on each layout.
    more_view = ScreenChrome::makePanel(pageContent(), QStringLiteral("more_view"));
    more_view->setGeometry(kMargin, 0, panelWidth, 0);
    more_tbl_list = new platform::TableView(more_view);
    more_tbl_list->setObjectName(QStringLiteral("more_tbl_list"));
    more_tbl_list->setFrameShape(QFrame::NoFrame);
    clearTableBackground(more_tbl_list);
    // While hidden, placeLowerViews adds none of its height to the page.
    more_view->hide(); // nothing to show until the card has come

    QWidget *panel = ScreenChrome::makeDimmedPopup(root, QStringLiteral("view_status_popup"),
                                                   QStringLiteral("statusPanel"), QRect(30, 130, width - 60, 380));
    // The shown and hidden pop-up is the panel's parent, so hiding it hides the backdrop and the
    // panel together.
    view_status_popup = panel->parentWidget();
    QLabel *title = ScreenChrome::makeLabel(panel, QStringLiteral("statusTitle"), 14, true);
    title->setText(QStringLiteral("Status"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 12, panel->width(), 24);
    img_status_popup = new platform::ImageView(panel);
    img_status_popup->setObjectName(QStringLiteral("img_status_popup"));
    img_status_popup->setContentMode(platform::ImageView::ScaleAspectFit);
    // A centred 160 square: with a 315-wide panel (375 - 60) its x is 77.
    img_status_popup->setGeometry((panel->width() - 160) / 2, 48, 160, 160);
    txt_status_popup = new QPlainTextEdit(panel);
    txt_status_popup->setObjectName(QStringLiteral("txt_status_popup"));
    txt_status_popup->setReadOnly(true);
    txt_status_popup->setGeometry(15, 220, panel->width() - 30, 100);
    auto *close = new QPushButton(QStringLiteral("Close"), panel);
    close->setObjectName(QStringLiteral("closeStatusButton"));
    close->setGeometry((panel->width() - 100) / 2, 330, 100, 36);
    // The button is captured so the handler gets it as its sender.
    connect(close, &QPushButton::clicked, this, [this, close] { CloseStatusProfileClicK(close); });

    // Starts at 0; any later change to its constant asks for a new layout.
    moreView_HConstraints = new LayoutConstraint(0, this);
    connect(moreView_HConstraints, &LayoutConstraint::constantChanged, this, [this] { setNeedsLayout(); });
}

void FriendlyCardVC::addSubHeaderButtons()
{
    // Made before the base class adds its own sub-header buttons.
    QPushButton *status = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Status"), QStringLiteral("statusButton"));
    connect(status, &QPushButton::clicked, this, [this, status] { StatusProfileClicK(status); });
    CardScreen::addSubHeaderButtons();
}

void FriendlyCardVC::viewDidLoad()
{
    CardScreen::viewDidLoad();
    // The pop-up stays closed until the Status button opens it.
    view_status_popup->hide();
    data_pop_img.reset();
    firstCellHeight = kFirstCellHeight;
    // The shadowed panel is the one returned, so the field is reassigned to it.
    more_view = withPanelShadow(more_view);
    more_tbl_list->setScrollEnabled(false);
    // An empty entry at index 0 lines the labels up with the ids, which start at 1, so id 3 gives
    // labels()[2].
    genders_list = QStringList{QString()} + GenderInterests::labels();
    hobby_array_list.clear();
    gender_array_list = QJsonArray();
    // The hobby table's source is not set here; this call wires only the three-row table.
    more_tbl_list->setDataSource(this);
    more_tbl_list->setDelegate(this);
    // The card arrives later through showCard.
    GetPersonalProfile_HTTPConnaction();
    setNeedsLayout();
}

void FriendlyCardVC::showCard(const QJsonObject &d)
{
    StoreManager *store = StoreManager::shared();
    // Only the signed-in user's own card may feed the own-card editor.
    if (!isOtherPersonsCard()) {
        store->PersonalProfileUpdate(d);
        ownCardFetched();
    }

    lbl_name->setText(fieldText(d, QStringLiteral("full_name")));
    txt_job_title->setText(fieldText(d, QStringLiteral("nick_name")));
    txt_email->setText(fieldText(d, QStringLiteral("email")));
    txt_location->setText(fieldText(d, QStringLiteral("location")));
    txt_mobile->setText(CardTexts::mobileText(d, QStringLiteral("dial_code"), QStringLiteral("mobile")));

    showPhoto(fieldText(d, QStringLiteral("personal_image")), QStringLiteral("personal_image"),
              store->global_personal_image, QStringLiteral("UserPersonalImage"));

    const QJsonValue hobbies = d.value(QStringLiteral("hobbies"));
    // A missing or non-array "hobbies" keeps the previous list; each entry becomes text through
    // platform::describe.
    if (hobbies.isArray()) {
        hobby_array_list.clear();
        for (const QJsonValue &hobby : hobbies.toArray())
            hobby_array_list << platform::describe(hobby);
    }
    const QJsonValue genders = d.value(QStringLiteral("gender_interests"));
    // Anything but an array becomes an empty list, so the gender row shows "None".
    gender_array_list = genders.isArray() ? genders.toArray() : QJsonArray();
    if (gender_array_list.isEmpty())
        firstCellHeight = kFirstCellHeight;

    str_single_married = CardTexts::relationshipText(d.value(QStringLiteral("rel_status")));
    str_open_close = CardTexts::openForRelationshipText(d.value(QStringLiteral("is_rel_open")));

    bottom_view->show();
    // Three hobbies, for example, give 3 * 50 + kSectionTitleHeight; an empty list collapses the
    // panel to 0.
    if (!hobby_array_list.isEmpty()) {
        hobby_tbl_list->reloadData();
        bottomView_HConstraints->setConstant(kHobbyRowHeight * hobby_array_list.size() + kSectionTitleHeight);
    } else {
        bottomView_HConstraints->setConstant(0);
    }
    more_tbl_list->show();
    more_view->show();
    more_tbl_list->reloadData();
    // 70 + 180 + 50 = 300 with the first-cell height at its default.
    moreView_HConstraints->setConstant(firstCellHeight + 180 + 50);

    const QString status = fieldText(d, QStringLiteral("friendly_card"));
    // With a status image, the pop-up loads it from its URL and the image view's image is kept so
    // the Status button counts it. Without one, a placeholder face is shown and the kept image is
    // cleared.
    if (!status.isEmpty()) {
        setImageViewURL(img_status_popup, imageURLFromBackendValue(status), kDummyFace);
        data_pop_img = img_status_popup->image();
    } else {
        setImageViewImage(img_status_popup, kDummyFace);
        data_pop_img.reset();
    }
    txt_status_popup->setPlainText(fieldText(d, QStringLiteral("friendly_status")));
    setNeedsLayout();
}

void FriendlyCardVC::StatusProfileClicK(QObject *sender)
{
    Q_UNUSED(sender)
    if (txt_status_popup->toPlainText().isEmpty() && !data_pop_img) {
        platform::Toast::show(view(), QStringLiteral("No status updated"), 0.1);
        return;
    }
    view_status_popup->show();
    // Raised so it covers the sibling widgets added after it.
    view_status_popup->raise();
}

void FriendlyCardVC::CloseStatusProfileClicK(QObject *sender)
{
    Q_UNUSED(sender)
    view_status_popup->hide();
}

// The hobby table has one row per hobby, and the other table always has three rows; sections are
// ignored.
int FriendlyCardVC::numberOfRowsInSection(platform::TableView *tableView, int section)
{
    Q_UNUSED(section)
    if (tableView == hobby_tbl_list)
        return hobby_array_list.size();
    return 3;
}

platform::TableViewCell *FriendlyCardVC::cellForRowAtIndexPath(platform::TableView *tableView,
                                                               const platform::IndexPath &indexPath)
{
    if (tableView == hobby_tbl_list) {
        DayWeekMonthCell *cell = dequeueOrLoad<DayWeekMonthCell>(tableView);
        cell->lbl_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The divider is hidden on the last hobby only. value() gives an empty title for a row
        // past the list.
        cell->lbl_bottom_line->setHidden(indexPath.row == hobby_array_list.size() - 1);
        cell->lbl_title->setText(hobby_array_list.value(indexPath.row));
        return cell;
    }
    if (indexPath.row == kGenderRow && !gender_array_list.isEmpty()) {
        MyLikeGenderCell *cell = dequeueOrLoad<MyLikeGenderCell>(tableView);
        cell->genders_list_array = genders_list;
        cell->array_data = gender_array_list;
        cell->collectionCell->reloadData();
        return cell;
    }
    BusinessCardCell *cell = dequeueOrLoad<BusinessCardCell>(tableView);
    if (indexPath.row == kGenderRow) {
        cell->lbl_title->setText(QStringLiteral("I like"));
        cell->lbl_sub_title->setText(QStringLiteral("None"));
    } else if (indexPath.row == kRelationshipRow) {
        cell->lbl_title->setText(QStringLiteral("Relationship"));
        cell->lbl_sub_title->setText(str_single_married);
        cell->lbl_bottom_line->setHidden(false);
    } else {
        cell->lbl_bottom_line->setHidden(true);
        cell->lbl_title->setText(QStringLiteral("Open for New Relationship"));
        cell->lbl_sub_title->setText(str_open_close);
    }
    return cell;
}

double FriendlyCardVC::heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath)
{
    if (tableView == hobby_tbl_list)
        return kHobbyRowHeight;
    // The first row's height comes from the number of ids, with 70 passed as the base row height.
    if (indexPath.row == kGenderRow)
        return CardTexts::genderRowHeight(gender_array_list.size(), kMoreRowHeight);
    return kMoreRowHeight;
}

void FriendlyCardVC::viewDidLayoutSubviews()
{
    // Both tables reload and both heights are recomputed on every layout pass. Here an empty hobby
    // list still leaves kSectionTitleHeight.
    hobby_tbl_list->reloadData();
    bottomView_HConstraints->setConstant(kHobbyRowHeight * hobby_array_list.size() + kSectionTitleHeight);
    more_tbl_list->reloadData();
    moreView_HConstraints->setConstant(firstCellHeight + 180 + 50);
    roundBottomCorners(hobby_tbl_list, 6);
}

// The three-row table under the hobbies, its panel as tall as its rows (the constraint's fixed
// height would leave an empty foot under short rows, or cut a tall grid); the pop-up over the
// whole screen.
int FriendlyCardVC::placeLowerViews(int y, int panelWidth)
{
    // The pop-up spans the whole root view.
    view_status_popup->setGeometry(view()->rect());
    // The panel takes the table's content height, not the constraint's value.
    const int rowsHeight = more_tbl_list->contentHeight();
    more_view->setGeometry(kMargin, y, panelWidth, rowsHeight);
    more_tbl_list->setGeometry(0, 0, panelWidth, rowsHeight);
    // Returns the y below the panel, or the same y while it is hidden.
    if (!more_view->isHidden())
        y += rowsHeight + kMargin;
    return y;
}
