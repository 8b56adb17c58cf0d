/*
 * Builds the card screen in loadView: the bars, a zooming scroll view holding the card image, and
 * two round buttons. viewDidLoad hides the round buttons, starts the URL load, and sets up the
 * picker and an observer for token refreshes. Replace runs from camera_click through CardImagePick
 * to pictureCropped and then the upload; Remove posts deleteBusinessCard and pops back. Each
 * backend call carries a retry tag, and an UpdateToken notification that names the tag runs that
 * call again. Appearing and disappearing switch landscape through AppDelegate's RotateScreen flag.
 */
#include "cards/ViewBusinessCardVC.h"

#include "app/AppDelegate.h"
#include "cards/CardImagePick.h"
#include "cards/QmImageZoom.h"
#include "core/net/BackendCall.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QEvent>
#include <QPushButton>

namespace {

constexpr double kSuccessToastDelay = 1.0;

} // namespace

void ViewBusinessCardVC::loadView()
{
    platform::ViewController::loadView();
    QWidget *root = view();
    platform::setBackgroundColor(root, QColor(0xf2, 0xf2, 0xf2));

    QPushButton *back = nullptr;
    // makeHeader hands its Back button back through the pointer so that it can be connected here.
    view_header = ScreenChrome::makeHeader(root, QStringLiteral("Business Card"), &back);
    connect(back, &QPushButton::clicked, this, [this, back] { backButtonClicked(back); });

    // The user's own card can be replaced and removed; any card can be zoomed.
    view_sub_header = ScreenChrome::makeSubHeader(root);
    // Another person's card gets only Zoom in the sub-header.
    if (!isOtherPersonsCard()) {
        QPushButton *edit = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Replace"), QStringLiteral("replaceButton"));
        connect(edit, &QPushButton::clicked, this, [this, edit] { editButtonClicked(edit); });
        QPushButton *remove = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Remove"), QStringLiteral("removeButton"));
        connect(remove, &QPushButton::clicked, this, [this, remove] { removeButtonClicked(remove); });
    }
    QPushButton *zoom = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Zoom"), QStringLiteral("zoomButton"));
    connect(zoom, &QPushButton::clicked, this, [this, zoom] { zoomInClicked(zoom); });

    zoom_scroll = new platform::ScrollView(root);
    zoom_scroll->setObjectName(QStringLiteral("zoom_scroll"));
    img_card = new platform::ImageView;
    img_card->setObjectName(QStringLiteral("img_card"));
    img_card->setContentMode(platform::ImageView::ScaleAspectFit);
    img_card->setMaximumZoomScale(kMaximumZoom);
    zoom_scroll->addSubview(img_card);
    addDoubleTapZoom(img_card, this);

    // Round buttons over the card's corner; the load hides them (the bars above act instead).
    btn_edit = new QPushButton(QStringLiteral("✎"), root);
    btn_edit->setObjectName(QStringLiteral("btn_edit"));
    connect(btn_edit, &QPushButton::clicked, this, [this] { editButtonClicked(btn_edit); });
    btn_zoom = new QPushButton(QStringLiteral("+"), root);
    btn_zoom->setObjectName(QStringLiteral("btn_zoom"));
    connect(btn_zoom, &QPushButton::clicked, this, [this] { zoomInClicked(btn_zoom); });

    // Every resize of the root runs layoutScreen again, which also unzooms the card.
    root->installEventFilter(this);
    // The first layout runs here, once every widget it places exists.
    layoutScreen();
}

// The bars across the top; the card fills the rest, inside a margin, unzoomed after every change
// of size.
void ViewBusinessCardVC::layoutScreen()
{
    QWidget *root = view();
    const int width = root->width();
    const QRect body = ScreenChrome::placeBars(root, view_header, view_sub_header);
    const int top = body.top();
    // For example, a body of 375×500 gives a scroll view of 351×476, 12 px in from each side.
    zoom_scroll->setGeometry(body.adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin));
    zoom_scroll->setZoomScale(kMinimumZoom);
    // The image view and the content size both equal the scroll view, so at zoom 1 nothing
    // scrolls.
    img_card->setGeometry(QRect(QPoint(0, 0), zoom_scroll->size()));
    zoom_scroll->setContentSize(zoom_scroll->size());
    zoom_scroll->setContentOffset(QPointF(0, 0));
    // Two 36 px buttons 10 px apart and 10 px from the right edge: at width 375, edit sits at x
    // 283 and zoom at x 329.
    btn_edit->setGeometry(width - 92, top + 10, 36, 36);
    btn_zoom->setGeometry(width - 46, top + 10, 36, 36);
}

void ViewBusinessCardVC::viewDidLoad()
{
    // appDel must be set before setSideMenuHidden and setLandscape, because both read it.
    appDel = AppDelegate::shared();
    setSideMenuHidden(true);
    btn_zoom->setHidden(true);
    btn_edit->setHidden(true);
    img_card->setImageWithURL(QUrl(str_img_url));
    // The cancel callback does nothing, so a cancelled crop leaves the card as it was.
    m_imagePick = new CardImagePick(this, [this](const QImage &image) { pictureCropped(image); }, [] {});

    view_header = assignShdowOpacity(1.0, QSizeF(0, 1), Qt::lightGray, 2.0, 0, Qt::transparent, 0, view_header);
    view_sub_header = assignShdowOpacity(1.0, QSizeF(1, 1), Qt::lightGray, 1.0, 0, Qt::transparent, 0, view_sub_header);

    // The zoom limits are set here, after loadView has placed the scroll view.
    zoom_scroll->setDelegate(this);
    zoom_scroll->setMinimumZoomScale(kMinimumZoom);
    zoom_scroll->setMaximumZoomScale(kMaximumZoom);
    zoom_scroll->setZoomScale(kMinimumZoom);

    platform::NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const platform::Notification &notification) { UpdateTokenNotificationMethod(notification); });
}

// Landscape lasts from each appearance to the next disappearance.
void ViewBusinessCardVC::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    setLandscape(true);
}

void ViewBusinessCardVC::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated)
    setLandscape(false);
    setSideMenuHidden(false);
}

void ViewBusinessCardVC::setLandscape(bool landscape)
{
    // With no AppDelegate, whether it was never set or is gone through the QPointer, the
    // orientation is left as it is.
    if (!appDel)
        return;
    appDel->RotateScreen = landscape;
    // The application re-reads the supported orientations after the flag changes.
    platform::Application::shared().updateSupportedOrientations();
}

void ViewBusinessCardVC::setSideMenuHidden(bool hidden)
{
    platform::Window *window = appDel ? appDel->window() : nullptr;
    // If any link is missing (delegate, window or tagged view), nothing is changed.
    if (QWidget *menu = window ? platform::viewWithTag(window, AppDelegate::kSliderMenuTag) : nullptr)
        menu->setHidden(hidden);
}

bool ViewBusinessCardVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize)
        layoutScreen();
    return platform::ViewController::eventFilter(watched, event);
}

void ViewBusinessCardVC::backButtonClicked(QObject *sender)
{
    Q_UNUSED(sender)
    setSideMenuHidden(false);
    popBack(this);
}

void ViewBusinessCardVC::removeButtonClicked(QObject *sender)
{
    Q_UNUSED(sender)
    DeleteCard_HTTPConnaction(QStringLiteral(""));
}

void ViewBusinessCardVC::editButtonClicked(QObject *sender)
{
    Q_UNUSED(sender)
    camera_click();
}

void ViewBusinessCardVC::zoomInClicked(QObject *sender)
{
    Q_UNUSED(sender)
    auto *zoom = new QmImageZoom;
    // Only the URL is passed, so the viewer loads the picture itself.
    zoom->image_url = QUrl(str_img_url);
    // It takes this screen off while it shows, so the window turns back to portrait under it.
    zoom->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::FullScreen);
    presentViewController(zoom, true);
}

void ViewBusinessCardVC::camera_click()
{
    // The round edit button exists for every card, so this guard keeps the picker closed on
    // another person's card.
    if (isOtherPersonsCard())
        return;
    m_imagePick->camera_click();
}

// The cropped picture is uploaded at once; the card shows it only once the backend has taken it.
void ViewBusinessCardVC::pictureCropped(const QImage &image)
{
    // Kept so that the retry after a token refresh can send the same picture again.
    profile_img_data = image;
    UpadteProfileAndCardImage_HTTPConnaction();
}

void ViewBusinessCardVC::UpadteProfileAndCardImage_HTTPConnaction()
{
    if (isOtherPersonsCard() || profile_img_data.isNull())
        return;
    // A copy is captured, so on success the card shows the picture that was actually sent.
    const QImage uploaded = profile_img_data;
    BackendCall::upload(view(), QStringLiteral("updateBusinessCard"), QJsonObject(), uploaded)
        .label(QStringLiteral("Login Response Dict :%@"))
        .retryTag(RetryTags::UpdateProfileCard)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this, uploaded](const BackendAnswer &answer) {
            // The card changes only once the backend has accepted the picture.
            img_card->setImage(QPixmap::fromImage(uploaded));
            StoreManager::shared()->global_update_value = true;
            platform::Toast::show(view(), answer.message, kSuccessToastDelay);
        })
        .start();
}

void ViewBusinessCardVC::DeleteCard_HTTPConnaction(const QString &body)
{
    if (isOtherPersonsCard())
        return;
    BackendCall::post(view(), QStringLiteral("deleteBusinessCard"), body)
        .label(QStringLiteral("Login Response Dict :%@"))
        .retryTag(RetryTags::DeleteCard)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this](const BackendAnswer &answer) {
            StoreManager::shared()->global_update_value = true;
            platform::Toast::show(view(), answer.message, kSuccessToastDelay);
            // The screen pops right after showing the backend's message.
            popBack(this);
        })
        .start();
}

void ViewBusinessCardVC::UpdateTokenNotificationMethod(const platform::Notification &notification)
{
    // The notification's object holds the retry tag; tags that belong to other screens are
    // ignored.
    const QString tag = notification.object.toString();
    if (tag == RetryTags::UpdateProfileCard)
        UpadteProfileAndCardImage_HTTPConnaction();
    else if (tag == RetryTags::DeleteCard)
        DeleteCard_HTTPConnaction(QStringLiteral(""));
}
