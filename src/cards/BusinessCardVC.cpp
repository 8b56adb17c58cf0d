#include "cards/BusinessCardVC.h"

#include "cards/BusinessCardCell.h"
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
#include "platform/TapGestureRecognizer.h"
#include "platform/View.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace CardScreenParts;

namespace {

constexpr int kMargin = 10;
constexpr int kTopHeight = 110;
constexpr int kSectionTitleHeight = 40;
constexpr double kNoExperienceHeight = 100;

} // namespace

// The scene: header, sub-header with the chat button, and the panels on a scrolling page.
void BusinessCardVC::loadView()
{
    platform::ViewController::loadView();
    QWidget *root = view();
    const int width = qMax(root->width(), 375);
    const int panelWidth = width - 2 * kMargin;

    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(root, QStringLiteral("Business Card"), &back);
    btn_edit = ScreenChrome::headerButton(view_header, QStringLiteral("Edit"), QStringLiteral("btn_edit"));
    connect(back, &QPushButton::clicked, this, [this, back] { BackClick(back); });
    connect(btn_edit, &QPushButton::clicked, this, [this] { EditClick(btn_edit); });

    view_sub_header = ScreenChrome::makeSubHeader(root);
    QPushButton *chat = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Chat"), QStringLiteral("chatButton"));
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
    txt_job_title = addFieldRow(middle_view, QStringLiteral("Designation"), QStringLiteral("txt_job_title"), 4);
    txt_email = addFieldRow(middle_view, QStringLiteral("Email"), QStringLiteral("txt_email"), 4 + kFieldRowHeight);
    txt_mobile = addFieldRow(middle_view, QStringLiteral("Mobile"), QStringLiteral("txt_mobile"), 4 + 2 * kFieldRowHeight);
    txt_location = addFieldRow(middle_view, QStringLiteral("Location"), QStringLiteral("txt_location"), 4 + 3 * kFieldRowHeight);

    bottom_view = ScreenChrome::makePanel(m_content, QStringLiteral("bottom_view"));
    bottom_view->setGeometry(kMargin, 0, panelWidth, 0);
    QLabel *experience = ScreenChrome::makeLabel(bottom_view, QStringLiteral("experienceTitle"), 12, true);
    experience->setText(QStringLiteral("Work Experience"));
    experience->setGeometry(15, 0, panelWidth - 30, kSectionTitleHeight);
    tbl_list = new platform::TableView(bottom_view);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    tbl_list->setFrameShape(QFrame::NoFrame);
    bottom_view->hide(); // nothing to show until the card has come

    view_businessCard = ScreenChrome::makePanel(m_content, QStringLiteral("view_businessCard"));
    view_businessCard->setGeometry(kMargin, 0, panelWidth, 0);
    img_businessCard = new platform::ImageView(view_businessCard);
    img_businessCard->setObjectName(QStringLiteral("img_businessCard"));
    img_businessCard->setContentMode(platform::ImageView::ScaleAspectFit);
    auto *tap = new platform::TapGestureRecognizer;
    tap->addTarget(this, [this](platform::GestureRecognizer *recognizer) { ViewBusinessCardClicK(recognizer); });
    platform::addGestureRecognizer(view_businessCard, tap);
    view_businessCard->hide();

    bottomView_HConstraints = new LayoutConstraint(0, this);
    CardView_HConstraints = new LayoutConstraint(0, this);
    connect(bottomView_HConstraints, &LayoutConstraint::constantChanged, this, [this] { m_layout.setNeedsLayout(); });
    connect(CardView_HConstraints, &LayoutConstraint::constantChanged, this, [this] { m_layout.setNeedsLayout(); });
    root->installEventFilter(this);
}

void BusinessCardVC::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    array_list = QJsonArray();
    InitialSetUp();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const platform::Notification &notification) { UpdateTokenNotificationMethod(notification); });
    tbl_list->setScrollEnabled(false);
    platform::layerOf(img_businessCard).masksToBounds = true;
    platform::applyLayer(img_businessCard);
    btn_edit->setHidden(isOtherPersonsCard());
    // Edit opens the editor on the card fetched here, so it waits for it.
    btn_edit->setEnabled(false);
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);
    GetBusinessProfile_HTTPConnaction();
    m_layout.setNeedsLayout();
}

void BusinessCardVC::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    StoreManager *store = StoreManager::shared();
    if (store->global_update_value) {
        store->global_update_value = false;
        GetBusinessProfile_HTTPConnaction();
    }
}

void BusinessCardVC::GetBusinessProfile_HTTPConnaction()
{
    fetchCard(view(), QStringLiteral("getBusinessProfile"), QStringLiteral("getCustomerBusinessProfile"),
              isOtherPersonsCard() ? std::optional<QString>(str_share) : std::nullopt, RetryTags::BusinessCard,
              [this](const QJsonObject &card) { showCard(card); });
}

void BusinessCardVC::showCard(const QJsonObject &d)
{
    StoreManager *store = StoreManager::shared();
    // Only the signed-in user's own card may feed the own-card editor.
    if (!isOtherPersonsCard()) {
        store->BusinessProfileUpdate(d);
        m_ownCardFetched = true;
        btn_edit->setEnabled(true);
    }

    const QString professionalName = fieldText(d, QStringLiteral("professional_name"));
    lbl_name->setText(!professionalName.isEmpty() ? professionalName : fieldText(d, QStringLiteral("full_name")));
    txt_mobile->setText(phoneText(fieldText(d, QStringLiteral("business_dial_code")),
                                  fieldText(d, QStringLiteral("business_mobile"))));
    txt_job_title->setText(fieldText(d, QStringLiteral("designation")));
    txt_email->setText(fieldText(d, QStringLiteral("business_email")));
    txt_location->setText(fieldText(d, QStringLiteral("business_location")));
    const QJsonValue experience = d.value(QStringLiteral("experience"));
    array_list = experience.isArray() ? experience.toArray() : QJsonArray();

    const QString photo = fieldText(d, QStringLiteral("business_image"));
    if (!photo.isEmpty()) {
        const QString url = imageURLFromBackendValue(photo);
        if (!isOtherPersonsCard())
            cacheOwnPhoto(QStringLiteral("business_image"), photo, url, store->global_business_image,
                          QStringLiteral("UserBusinessImage"));
        setImageViewURL(img_icon, url, kDummyFace);
    } else {
        if (!isOtherPersonsCard())
            store->global_business_image = QStringLiteral("");
        setImageViewImage(img_icon, kDummyFace);
    }

    bottom_view->show();
    if (!array_list.isEmpty())
        tbl_list->reloadData();
    bottomView_HConstraints->setConstant(experienceHeight());

    const QString card = fieldText(d, QStringLiteral("business_card"));
    if (!card.isEmpty()) {
        str_business_card_url = imageURLFromBackendValue(card);
        img_businessCard->setImageWithURL(QUrl(str_business_card_url));
        CardView_HConstraints->setConstant(kCardImageHeight);
        view_businessCard->show();
    } else {
        CardView_HConstraints->setConstant(0);
        view_businessCard->hide();
        str_business_card_url = QStringLiteral("");
    }
    m_layout.setNeedsLayout();
}

double BusinessCardVC::experienceHeight() const
{
    return array_list.isEmpty() ? kNoExperienceHeight : kRowHeight * array_list.size() + kSectionTitleHeight;
}

void BusinessCardVC::UpdateTokenNotificationMethod(const platform::Notification &notification)
{
    if (notification.object.toString() == RetryTags::BusinessCard)
        GetBusinessProfile_HTTPConnaction();
}

void BusinessCardVC::BackClick(QObject *sender)
{
    Q_UNUSED(sender)
    popBack(this);
}

void BusinessCardVC::EditClick(QObject *sender)
{
    Q_UNUSED(sender)
    // The editor starts from the own card this screen fetched; without it there is nothing to edit.
    if (isOtherPersonsCard() || !m_ownCardFetched)
        return;
    pushScene(this, QStringLiteral("EditBusinessCardVC"));
}

void BusinessCardVC::ChatClicK(QObject *sender)
{
    Q_UNUSED(sender)
    pushScene(this, QStringLiteral("ChatVC"));
}

// The viewer reads the URL from its "str_img_url" property.
void BusinessCardVC::ViewBusinessCardClicK(QObject *sender)
{
    Q_UNUSED(sender)
    if (!navigationController())
        return;
    platform::ViewController *viewer = platform::Storyboard::named(QStringLiteral("Main"))
                                           .instantiateViewControllerWithIdentifier(QStringLiteral("ViewBusinessCardVC"));
    if (!viewer)
        return;
    viewer->setProperty("str_img_url", str_business_card_url);
    navigationController()->pushViewController(viewer, true);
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
        cell->lbl_bottom_line->setHidden(indexPath.row == array_list.size() - 1);
        cell->lbl_title->setHidden(false);
        cell->lbl_title->setText(fieldText(entry, QStringLiteral("company_name")));
        cell->lbl_sub_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        cell->lbl_sub_title->setText(QStringLiteral("%1 year(s)").arg(platform::describe(entry.value(QStringLiteral("duration")))));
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

void BusinessCardVC::didSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &) {}

void BusinessCardVC::InitialSetUp()
{
    view_header = assignShdowOpacity(1, QSizeF(0, 1), Qt::lightGray, 2, 0, Qt::transparent, 0, view_header);
    view_sub_header = assignShdowOpacity(1, QSizeF(1, 1), Qt::lightGray, 1, 0, Qt::transparent, 0, view_sub_header);
    top_view = assignShdowOpacity(1, QSizeF(0, 0), Qt::lightGray, 1, 6, Qt::lightGray, 0.5, top_view);
    middle_view = assignShdowOpacity(1, QSizeF(0, 0), Qt::lightGray, 1, 6, Qt::lightGray, 0.5, middle_view);
    bottom_view = assignShdowOpacity(1, QSizeF(0, 0), Qt::lightGray, 1, 6, Qt::lightGray, 0.5, bottom_view);
    view_businessCard = assignShdowOpacity(1, QSizeF(0, 0), Qt::lightGray, 1, 6, Qt::lightGray, 0.5, view_businessCard);
}

void BusinessCardVC::viewDidLayoutSubviews()
{
    tbl_list->reloadData();
    bottomView_HConstraints->setConstant(experienceHeight());
    roundBottomCorners(tbl_list, 6);
}

void BusinessCardVC::layoutPass()
{
    placeViews();
    viewDidLayoutSubviews();
    placeViews();
}

// Frames from the constraints: the panels stacked down the page.
void BusinessCardVC::placeViews()
{
    QWidget *root = view();
    const int width = root->width();
    const int panelWidth = width - 2 * kMargin;
    view_header->setGeometry(0, 0, width, ScreenChrome::kHeaderHeight);
    view_sub_header->setGeometry(0, ScreenChrome::kHeaderHeight, width, ScreenChrome::kSubHeaderHeight);
    const int top = ScreenChrome::kHeaderHeight + ScreenChrome::kSubHeaderHeight;
    m_scroll->setGeometry(0, top, width, root->height() - top);

    int y = kMargin;
    top_view->setGeometry(kMargin, y, panelWidth, kTopHeight);
    y += kTopHeight + kMargin;
    middle_view->move(kMargin, y);
    y += middle_view->height() + kMargin;

    const int bottomHeight = qRound(bottomView_HConstraints->constant());
    bottom_view->setGeometry(kMargin, y, panelWidth, bottomHeight);
    tbl_list->setGeometry(0, kSectionTitleHeight, panelWidth, qMax(0, bottomHeight - kSectionTitleHeight));
    if (!bottom_view->isHidden() && bottomHeight > 0)
        y += bottomHeight + kMargin;

    const int cardHeight = qRound(CardView_HConstraints->constant());
    view_businessCard->setGeometry(kMargin, y, panelWidth, cardHeight);
    img_businessCard->setGeometry(10, 10, panelWidth - 20, qMax(0, cardHeight - 20));
    if (!view_businessCard->isHidden() && cardHeight > 0)
        y += cardHeight + kMargin;
    m_content->resize(width, y);
}

bool BusinessCardVC::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        m_layout.setNeedsLayout();
    return platform::ViewController::eventFilter(watched, event);
}
