/*
 * Builds and runs the page shared by the card screens. loadView makes the header, the sub-header
 * and a scrolling content widget with the photo panel, the field panel and the titled table panel.
 * viewDidLoad adds the shadows, the token observer and the table's data source. fetchCard asks for
 * the own card or another person's card and passes the answer to the subclass's showCard. Layout
 * is deferred: constraint changes and resizes of the root call setNeedsLayout, and each pass
 * places the panels, lets the subclass adjust them, then places them again.
 */
#include "cards/CardScreen.h"

#include "core/net/ImageURL.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/LayoutConstraint.h"
#include "core/ui/NamedImage.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/ui/ImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace CardScreenParts;

namespace {

// The photo-and-name panel's height: the 80-pixel photo plus 15 pixels above and below it.
constexpr int kTopHeight = 110;

} // namespace

CardScreen::CardScreen(Page page) : m_page(std::move(page)) {}

void CardScreen::loadView()
{
    platform::ViewController::loadView();
    QWidget *root = view();
    // Never narrower than 375 pixels when first built. placeViews later uses the real width.
    const int width = qMax(root->width(), 375);
    const int panelWidth = width - 2 * kMargin;

    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(root, m_page.title, &back);
    btn_edit = ScreenChrome::headerButton(view_header, QStringLiteral("Edit"), QStringLiteral("btn_edit"));
    connect(back, &QPushButton::clicked, this, [this, back] { BackClick(back); });
    connect(btn_edit, &QPushButton::clicked, this, [this] { EditClick(btn_edit); });

    view_sub_header = ScreenChrome::makeSubHeader(root);
    // Virtual, so a screen can add its own buttons before Chat.
    addSubHeaderButtons();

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
    // Four field rows plus 4 pixels above and below. The rows start at y = 4 and step by
    // kFieldRowHeight.
    middle_view->setGeometry(kMargin, 0, panelWidth, 4 * kFieldRowHeight + 8);
    txt_job_title = addFieldRow(middle_view, m_page.firstFieldCaption, QStringLiteral("txt_job_title"), 4);
    txt_email = addFieldRow(middle_view, QStringLiteral("Email"), QStringLiteral("txt_email"), 4 + kFieldRowHeight);
    txt_mobile = addFieldRow(middle_view, QStringLiteral("Mobile"), QStringLiteral("txt_mobile"), 4 + 2 * kFieldRowHeight);
    txt_location = addFieldRow(middle_view, QStringLiteral("Location"), QStringLiteral("txt_location"), 4 + 3 * kFieldRowHeight);

    bottom_view = ScreenChrome::makePanel(m_content, QStringLiteral("bottom_view"));
    bottom_view->setGeometry(kMargin, 0, panelWidth, 0);
    QLabel *bottomTitle = ScreenChrome::makeLabel(bottom_view, m_page.bottomTitleName, 12, true);
    bottomTitle->setText(m_page.bottomTitle);
    bottomTitle->setGeometry(15, 0, panelWidth - 30, kSectionTitleHeight);
    m_bottomTable = new platform::TableView(bottom_view);
    m_bottomTable->setObjectName(m_page.bottomTableName);
    m_bottomTable->setFrameShape(QFrame::NoFrame);
    clearTableBackground(m_bottomTable);
    bottom_view->hide(); // nothing to show until the card has come

    // The subclass sets this to the height of its rows. Each change schedules a layout pass.
    bottomView_HConstraints = new LayoutConstraint(0, this);
    connect(bottomView_HConstraints, &LayoutConstraint::constantChanged, this, [this] { setNeedsLayout(); });
    // Watches resizes of the root so the page is laid out again (see eventFilter).
    root->installEventFilter(this);
}

void CardScreen::addSubHeaderButtons()
{
    QPushButton *chat = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Chat"), QStringLiteral("chatButton"));
    connect(chat, &QPushButton::clicked, this, [this, chat] { ChatClicK(chat); });
}

void CardScreen::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // assignShdowOpacity answers the widget to keep, so each outlet takes its return value.
    view_header = assignShdowOpacity(1, QSizeF(0, 1), Qt::lightGray, 2, 0, Qt::transparent, 0, view_header);
    view_sub_header = assignShdowOpacity(1, QSizeF(1, 1), Qt::lightGray, 1, 0, Qt::transparent, 0, view_sub_header);
    top_view = withPanelShadow(top_view);
    middle_view = withPanelShadow(middle_view);
    bottom_view = withPanelShadow(bottom_view);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const platform::Notification &notification) { UpdateTokenNotificationMethod(notification); });
    // Another person's card gets no Edit button at all.
    btn_edit->setHidden(isOtherPersonsCard());
    // Edit opens the editor on the card fetched here, so it waits for it.
    btn_edit->setEnabled(false);
    // The table does not scroll itself. Its panel is sized to the rows, and the page scrolls
    // instead.
    m_bottomTable->setScrollEnabled(false);
    m_bottomTable->setDataSource(this);
    m_bottomTable->setDelegate(this);
}

// The rows lie on their panel's own white, inside its border: an opaque table would paint over
// the border and leave the panel drawn as if it ended above the rows.
void CardScreen::clearTableBackground(platform::TableView *table)
{
    table->viewport()->setAutoFillBackground(false);
}

QWidget *CardScreen::withPanelShadow(QWidget *panel)
{
    return assignShdowOpacity(1, QSizeF(0, 0), Qt::lightGray, 1, 6, Qt::lightGray, 0.5, panel);
}

void CardScreen::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    StoreManager *store = StoreManager::shared();
    // The flag is cleared before fetching, so one editor change causes a single refetch, in the
    // card screen that appears first.
    if (store->global_update_value) {
        store->global_update_value = false;
        fetchCard();
    } else if (m_fetchFailed) {
        fetchCard();
    }
}

void CardScreen::fetchCard()
{
    // Reset before each request. Only the failure callback sets it again.
    m_fetchFailed = false;
    CardScreenParts::fetchCard(
        view(), m_page.ownEndpoint, m_page.otherEndpoint,
        isOtherPersonsCard() ? std::optional<QString>(str_share) : std::nullopt, m_page.retryTag,
        [this](const QJsonObject &card) { showCard(card); }, [this] { m_fetchFailed = true; });
}

void CardScreen::ownCardFetched()
{
    m_ownCardFetched = true;
    btn_edit->setEnabled(true);
}

void CardScreen::showPhoto(const QString &photo, const QString &imageKey, QString &globalImage,
                           const QString &defaultsKey)
{
    if (photo.isEmpty()) {
        // An empty photo on the own card also clears the cached global image. Another person's
        // card never touches the cache.
        if (!isOtherPersonsCard())
            globalImage = QStringLiteral("");
        setImageViewImage(img_icon, kDummyFace);
        return;
    }
    const QString url = imageURLFromBackendValue(photo);
    if (!isOtherPersonsCard())
        cacheOwnPhoto(imageKey, photo, url, globalImage, defaultsKey);
    setImageViewURL(img_icon, url, kDummyFace);
}

void CardScreen::UpdateTokenNotificationMethod(const platform::Notification &notification)
{
    // Refetches only when the notification names this screen's retry tag, for example
    // RetryTags::BusinessCard on the business screen.
    if (notification.object.toString() == m_page.retryTag)
        fetchCard();
}

void CardScreen::BackClick(QObject *sender)
{
    Q_UNUSED(sender)
    popBack(this);
}

void CardScreen::EditClick(QObject *sender)
{
    Q_UNUSED(sender)
    // The editor starts from the own card this screen fetched; without it there is nothing to edit.
    if (isOtherPersonsCard() || !m_ownCardFetched)
        return;
    m_page.openEditor(this);
}

void CardScreen::ChatClicK(QObject *sender)
{
    Q_UNUSED(sender)
    pushScene<ChatVC>(this);
}

void CardScreen::didSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &) {}

void CardScreen::layoutPass()
{
    // The first placement gives viewDidLayoutSubviews current frames to work with. The second
    // applies any heights it changed.
    placeViews();
    viewDidLayoutSubviews();
    placeViews();
}

// Frames from the constraints: the panels stacked down the page.
void CardScreen::placeViews()
{
    QWidget *root = view();
    const int width = root->width();
    const int panelWidth = width - 2 * kMargin;
    m_scroll->setGeometry(ScreenChrome::placeBars(root, view_header, view_sub_header));

    int y = kMargin;
    top_view->setGeometry(kMargin, y, panelWidth, kTopHeight);
    y += kTopHeight + kMargin;
    // The field panel is only moved, because its height was fixed in loadView.
    middle_view->move(kMargin, y);
    y += middle_view->height() + kMargin;

    const int bottomHeight = qRound(bottomView_HConstraints->constant());
    bottom_view->setGeometry(kMargin, y, panelWidth, bottomHeight);
    m_bottomTable->setGeometry(0, kSectionTitleHeight, panelWidth, qMax(0, bottomHeight - kSectionTitleHeight));
    // A hidden or zero-height titled panel adds no space below it.
    if (!bottom_view->isHidden() && bottomHeight > 0)
        y += bottomHeight + kMargin;

    // The subclass places its panels from y and answers the page's bottom. That value becomes the
    // content height the scroll area scrolls over.
    m_content->resize(width, placeLowerViews(y, panelWidth));
}

bool CardScreen::eventFilter(QObject *watched, QEvent *event)
{
    // isViewLoaded keeps resizes that come before loadView from laying out parts that do not exist
    // yet.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        setNeedsLayout();
    return platform::ViewController::eventFilter(watched, event);
}
