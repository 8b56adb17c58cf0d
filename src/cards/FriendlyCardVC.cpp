#include "cards/FriendlyCardVC.h"

#include "cards/BusinessCardCell.h"
#include "cards/CardScreenParts.h"
#include "cards/GenderInterests.h"
#include "cards/MyLikeGenderCell.h"
#include "connections/DayWeekMonthCell.h"
#include "core/net/ImageURL.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/LayoutConstraint.h"
#include "core/ui/NamedImage.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/Foundation.h"
#include "platform/ImageView.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/Storyboard.h"
#include "platform/Toast.h"
#include "platform/View.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace CardScreenParts;

namespace {

constexpr int kMargin = 10;
constexpr int kTopHeight = 110;
constexpr int kSectionTitleHeight = 40;

// The rows of the three-row table.
enum MoreRow { kGenderRow = 0, kRelationshipRow = 1, kOpenRow = 2 };

template<typename Cell>
Cell *dequeueOrLoad(platform::TableView *tableView)
{
    if (auto *cell = qobject_cast<Cell *>(tableView->dequeueReusableCellWithIdentifier(Cell::kIdentifier)))
        return cell;
    return new Cell;
}

} // namespace

// The scene: header, sub-header with the status and chat buttons, and the panels on a scrolling
// page; the status pop-up covers everything.
void FriendlyCardVC::loadView()
{
    platform::ViewController::loadView();
    QWidget *root = view();
    const int width = qMax(root->width(), 375);
    const int panelWidth = width - 2 * kMargin;

    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(root, QStringLiteral("Friendly Card"), &back);
    btn_edit = ScreenChrome::headerButton(view_header, QStringLiteral("Edit"), QStringLiteral("btn_edit"));
    connect(back, &QPushButton::clicked, this, [this, back] { BackClick(back); });
    connect(btn_edit, &QPushButton::clicked, this, [this] { EditClick(btn_edit); });

    view_sub_header = ScreenChrome::makeSubHeader(root);
    QPushButton *status = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Status"), QStringLiteral("statusButton"));
    QPushButton *chat = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Chat"), QStringLiteral("chatButton"));
    connect(status, &QPushButton::clicked, this, [this, status] { StatusProfileClicK(status); });
    connect(chat, &QPushButton::clicked, this, [this, chat] { ChatClicK(chat); });

    m_scroll = new QScrollArea(root);
    m_scroll->setObjectName(QStringLiteral("cardScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the page scrolls as on the phone, no bar
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("cardContent"));
    platform::setBackgroundColor(m_content, QColor(0xf2, 0xf4, 0xf7));
    m_content->resize(width, 800);
    m_scroll->setWidget(m_content);

    top_view = ScreenChrome::makePanel(m_content, QStringLiteral("top_view"));
    top_view->setGeometry(kMargin, kMargin, panelWidth, kTopHeight);
    img_icon = new platform::ImageView(top_view);
    img_icon->setObjectName(QStringLiteral("img_icon"));
    img_icon->setContentMode(platform::ImageView::ScaleAspectFill);
    img_icon->setGeometry(15, 15, 80, 80);
    platform::Layer &photo = platform::layerOf(img_icon);
    photo.masksToBounds = true;
    photo.cornerRadius = 40;
    platform::applyLayer(img_icon);
    lbl_name = ScreenChrome::makeLabel(top_view, QStringLiteral("lbl_name"), 16, true);
    lbl_name->setGeometry(110, 40, panelWidth - 125, 30);

    middle_view = ScreenChrome::makePanel(m_content, QStringLiteral("middle_view"));
    middle_view->setGeometry(kMargin, 0, panelWidth, 4 * kFieldRowHeight + 8);
    txt_job_title = addFieldRow(middle_view, QStringLiteral("Nick name"), QStringLiteral("txt_job_title"), 4);
    txt_email = addFieldRow(middle_view, QStringLiteral("Email"), QStringLiteral("txt_email"), 4 + kFieldRowHeight);
    txt_mobile = addFieldRow(middle_view, QStringLiteral("Mobile"), QStringLiteral("txt_mobile"), 4 + 2 * kFieldRowHeight);
    txt_location = addFieldRow(middle_view, QStringLiteral("Location"), QStringLiteral("txt_location"), 4 + 3 * kFieldRowHeight);

    bottom_view = ScreenChrome::makePanel(m_content, QStringLiteral("bottom_view"));
    bottom_view->setGeometry(kMargin, 0, panelWidth, 0);
    m_hobbyTitle = ScreenChrome::makeLabel(bottom_view, QStringLiteral("hobbyTitle"), 12, true);
    m_hobbyTitle->setText(QStringLiteral("Hobbies"));
    m_hobbyTitle->setGeometry(15, 0, panelWidth - 30, kSectionTitleHeight);
    hobby_tbl_list = new platform::TableView(bottom_view);
    hobby_tbl_list->setObjectName(QStringLiteral("hobby_tbl_list"));
    hobby_tbl_list->setFrameShape(QFrame::NoFrame);

    more_view = ScreenChrome::makePanel(m_content, QStringLiteral("more_view"));
    more_view->setGeometry(kMargin, 0, panelWidth, 0);
    more_tbl_list = new platform::TableView(more_view);
    more_tbl_list->setObjectName(QStringLiteral("more_tbl_list"));
    more_tbl_list->setFrameShape(QFrame::NoFrame);
    // Nothing to show until the card has come.
    bottom_view->hide();
    more_view->hide();

    view_status_popup = new QWidget(root);
    view_status_popup->setObjectName(QStringLiteral("view_status_popup"));
    platform::setBackgroundColor(view_status_popup, QColor(0, 0, 0, 120));
    auto *panel = ScreenChrome::makePanel(view_status_popup, QStringLiteral("statusPanel"));
    panel->setGeometry(30, 130, width - 60, 380);
    platform::layerOf(panel).cornerRadius = 10;
    platform::applyLayer(panel);
    QLabel *title = ScreenChrome::makeLabel(panel, QStringLiteral("statusTitle"), 14, true);
    title->setText(QStringLiteral("Status"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 12, panel->width(), 24);
    img_status_popup = new platform::ImageView(panel);
    img_status_popup->setObjectName(QStringLiteral("img_status_popup"));
    img_status_popup->setContentMode(platform::ImageView::ScaleAspectFit);
    img_status_popup->setGeometry((panel->width() - 160) / 2, 48, 160, 160);
    txt_status_popup = new QPlainTextEdit(panel);
    txt_status_popup->setObjectName(QStringLiteral("txt_status_popup"));
    txt_status_popup->setReadOnly(true);
    txt_status_popup->setGeometry(15, 220, panel->width() - 30, 100);
    auto *close = new QPushButton(QStringLiteral("Close"), panel);
    close->setObjectName(QStringLiteral("closeStatusButton"));
    close->setGeometry((panel->width() - 100) / 2, 330, 100, 36);
    connect(close, &QPushButton::clicked, this, [this, close] { CloseStatusProfileClicK(close); });

    bottomView_HConstraints = new LayoutConstraint(0, this);
    moreView_HConstraints = new LayoutConstraint(0, this);
    connect(bottomView_HConstraints, &LayoutConstraint::constantChanged, this, [this] { m_layout.setNeedsLayout(); });
    connect(moreView_HConstraints, &LayoutConstraint::constantChanged, this, [this] { m_layout.setNeedsLayout(); });
    root->installEventFilter(this);
}

void FriendlyCardVC::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    view_status_popup->hide();
    data_pop_img.reset();
    firstCellHeight = kFirstCellHeight;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const platform::Notification &notification) { UpdateTokenNotificationMethod(notification); });
    btn_edit->setHidden(isOtherPersonsCard());
    // Edit opens the editor on the card fetched here, so it waits for it.
    btn_edit->setEnabled(false);
    more_tbl_list->setScrollEnabled(false);
    hobby_tbl_list->setScrollEnabled(false);
    genders_list = QStringList{QString()} + GenderInterests::labels();
    hobby_array_list.clear();
    gender_array_list = QJsonArray();
    hobby_tbl_list->setDataSource(this);
    hobby_tbl_list->setDelegate(this);
    more_tbl_list->setDataSource(this);
    more_tbl_list->setDelegate(this);
    InitialSetUp();
    GetPersonalProfile_HTTPConnaction();
    m_layout.setNeedsLayout();
}

void FriendlyCardVC::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    StoreManager *store = StoreManager::shared();
    if (store->global_update_value) {
        store->global_update_value = false;
        GetPersonalProfile_HTTPConnaction();
    }
}

void FriendlyCardVC::GetPersonalProfile_HTTPConnaction()
{
    fetchCard(view(), QStringLiteral("getUserPersonalProfile"), QStringLiteral("getCustomerPersonalProfile"),
              isOtherPersonsCard() ? std::optional<QString>(str_share) : std::nullopt, RetryTags::PersonalCard,
              [this](const QJsonObject &card) { showCard(card); });
}

void FriendlyCardVC::showCard(const QJsonObject &d)
{
    StoreManager *store = StoreManager::shared();
    // Only the signed-in user's own card may feed the own-card editor.
    if (!isOtherPersonsCard()) {
        store->PersonalProfileUpdate(d);
        m_ownCardFetched = true;
        btn_edit->setEnabled(true);
    }

    lbl_name->setText(fieldText(d, QStringLiteral("full_name")));
    txt_job_title->setText(fieldText(d, QStringLiteral("nick_name")));
    txt_email->setText(fieldText(d, QStringLiteral("email")));
    txt_location->setText(fieldText(d, QStringLiteral("location")));
    txt_mobile->setText(phoneText(fieldText(d, QStringLiteral("dial_code")), fieldText(d, QStringLiteral("mobile"))));

    const QString photo = fieldText(d, QStringLiteral("personal_image"));
    if (!photo.isEmpty()) {
        const QString url = imageURLFromBackendValue(photo);
        if (!isOtherPersonsCard())
            cacheOwnPhoto(QStringLiteral("personal_image"), photo, url, store->global_personal_image,
                          QStringLiteral("UserPersonalImage"));
        setImageViewURL(img_icon, url, kDummyFace);
    } else {
        if (!isOtherPersonsCard())
            store->global_personal_image = QStringLiteral("");
        setImageViewImage(img_icon, kDummyFace);
    }

    const QJsonValue hobbies = d.value(QStringLiteral("hobbies"));
    if (hobbies.isArray()) {
        hobby_array_list.clear();
        for (const QJsonValue &hobby : hobbies.toArray())
            hobby_array_list << platform::describe(hobby);
    }
    const QJsonValue genders = d.value(QStringLiteral("gender_interests"));
    gender_array_list = genders.isArray() ? genders.toArray() : QJsonArray();
    if (gender_array_list.isEmpty())
        firstCellHeight = kFirstCellHeight;

    str_single_married = platform::integerValue(d.value(QStringLiteral("rel_status"))) != 0 ? QStringLiteral("Married")
                                                                                             : QStringLiteral("Single");
    str_open_close = platform::integerValue(d.value(QStringLiteral("is_rel_open"))) != 0 ? QStringLiteral("Yes")
                                                                                         : QStringLiteral("No");

    bottom_view->show();
    if (!hobby_array_list.isEmpty()) {
        hobby_tbl_list->reloadData();
        bottomView_HConstraints->setConstant(kHobbyRowHeight * hobby_array_list.size() + kSectionTitleHeight);
    } else {
        bottomView_HConstraints->setConstant(0);
    }
    more_tbl_list->show();
    more_view->show();
    more_tbl_list->reloadData();
    moreView_HConstraints->setConstant(firstCellHeight + 180 + 50);

    const QString status = fieldText(d, QStringLiteral("friendly_card"));
    if (!status.isEmpty()) {
        setImageViewURL(img_status_popup, imageURLFromBackendValue(status), kDummyFace);
        data_pop_img = img_status_popup->image();
    } else {
        setImageViewImage(img_status_popup, kDummyFace);
        data_pop_img.reset();
    }
    txt_status_popup->setPlainText(fieldText(d, QStringLiteral("friendly_status")));
    m_layout.setNeedsLayout();
}

void FriendlyCardVC::UpdateTokenNotificationMethod(const platform::Notification &notification)
{
    if (notification.object.toString() == RetryTags::PersonalCard)
        GetPersonalProfile_HTTPConnaction();
}

void FriendlyCardVC::BackClick(QObject *sender)
{
    Q_UNUSED(sender)
    popBack(this);
}

void FriendlyCardVC::EditClick(QObject *sender)
{
    Q_UNUSED(sender)
    // The editor starts from the own card this screen fetched; without it there is nothing to edit.
    if (isOtherPersonsCard() || !m_ownCardFetched)
        return;
    pushScene(this, QStringLiteral("EditPersonalCardVC"));
}

void FriendlyCardVC::ChatClicK(QObject *sender)
{
    Q_UNUSED(sender)
    pushScene(this, QStringLiteral("ChatVC"));
}

void FriendlyCardVC::StatusProfileClicK(QObject *sender)
{
    Q_UNUSED(sender)
    if (txt_status_popup->toPlainText().isEmpty() && !data_pop_img) {
        platform::Toast::show(view(), QStringLiteral("No status updated"), 0.1);
        return;
    }
    view_status_popup->show();
    view_status_popup->raise();
}

void FriendlyCardVC::CloseStatusProfileClicK(QObject *sender)
{
    Q_UNUSED(sender)
    view_status_popup->hide();
}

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
    if (indexPath.row == kGenderRow && !gender_array_list.isEmpty()) {
        const int lines = (gender_array_list.size() + 2) / 3;
        return MyLikeGenderCell::kItemHeight * lines + 50;
    }
    return kMoreRowHeight;
}

void FriendlyCardVC::didSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &) {}

void FriendlyCardVC::InitialSetUp()
{
    view_header = assignShdowOpacity(1, QSizeF(0, 1), Qt::lightGray, 2, 0, Qt::transparent, 0, view_header);
    view_sub_header = assignShdowOpacity(1, QSizeF(1, 1), Qt::lightGray, 1, 0, Qt::transparent, 0, view_sub_header);
    top_view = assignShdowOpacity(1, QSizeF(0, 0), Qt::lightGray, 1, 6, Qt::lightGray, 0.5, top_view);
    middle_view = assignShdowOpacity(1, QSizeF(0, 0), Qt::lightGray, 1, 6, Qt::lightGray, 0.5, middle_view);
    bottom_view = assignShdowOpacity(1, QSizeF(0, 0), Qt::lightGray, 1, 6, Qt::lightGray, 0.5, bottom_view);
    more_view = assignShdowOpacity(1, QSizeF(0, 0), Qt::lightGray, 1, 6, Qt::lightGray, 0.5, more_view);
}

void FriendlyCardVC::viewDidLayoutSubviews()
{
    hobby_tbl_list->reloadData();
    bottomView_HConstraints->setConstant(kHobbyRowHeight * hobby_array_list.size() + kSectionTitleHeight);
    more_tbl_list->reloadData();
    moreView_HConstraints->setConstant(firstCellHeight + 180 + 50);
    roundBottomCorners(hobby_tbl_list, 6);
}

void FriendlyCardVC::layoutPass()
{
    placeViews();
    viewDidLayoutSubviews();
    placeViews();
}

// Frames from the constraints: the panels stacked down the page, each table as tall as its rows.
void FriendlyCardVC::placeViews()
{
    QWidget *root = view();
    const int width = root->width();
    const int panelWidth = width - 2 * kMargin;
    view_header->setGeometry(0, 0, width, ScreenChrome::kHeaderHeight);
    view_sub_header->setGeometry(0, ScreenChrome::kHeaderHeight, width, ScreenChrome::kSubHeaderHeight);
    const int top = ScreenChrome::kHeaderHeight + ScreenChrome::kSubHeaderHeight;
    m_scroll->setGeometry(0, top, width, root->height() - top);
    view_status_popup->setGeometry(root->rect());

    int y = kMargin;
    top_view->setGeometry(kMargin, y, panelWidth, kTopHeight);
    y += kTopHeight + kMargin;
    middle_view->move(kMargin, y);
    y += middle_view->height() + kMargin;

    const int bottomHeight = qRound(bottomView_HConstraints->constant());
    bottom_view->setGeometry(kMargin, y, panelWidth, bottomHeight);
    hobby_tbl_list->setGeometry(0, kSectionTitleHeight, panelWidth, qMax(0, bottomHeight - kSectionTitleHeight));
    if (!bottom_view->isHidden() && bottomHeight > 0)
        y += bottomHeight + kMargin;

    const int rowsHeight = more_tbl_list->contentHeight();
    const int moreHeight = qMax(qRound(moreView_HConstraints->constant()), rowsHeight);
    more_view->setGeometry(kMargin, y, panelWidth, moreHeight);
    more_tbl_list->setGeometry(0, 0, panelWidth, rowsHeight);
    if (!more_view->isHidden())
        y += moreHeight + kMargin;
    m_content->resize(width, y);
}

bool FriendlyCardVC::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        m_layout.setNeedsLayout();
    return platform::ViewController::eventFilter(watched, event);
}
