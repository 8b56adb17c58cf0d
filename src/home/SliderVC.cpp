/*
 * Builds the side menu and serves its twelve rows as the table's data source and delegate.
 * loadView builds the widgets and viewDidLoad fills the rows and wires the table and the swipe.
 * viewWillAppear subscribes once to the password notification, which reloads the rows and shows
 * the profile. Closing slides the view off the left edge and sets the app delegate's sliderHide
 * flag, which stops a second close.
 */
#include "home/SliderVC.h"

#include "app/AppDelegate.h"
#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "home/PlainLabel.h"
#include "home/sliderCell.h"
#include "home/sliderMenuDelegates.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QPushButton>

using namespace platform;

namespace {
constexpr int kPanelWidth = 290;
constexpr int kProfileHeight = 150;
constexpr double kRowHeight = 50.0;
// Length of the slide-out animation, in seconds.
constexpr double kCloseSeconds = 0.5;
const QString kUpdateSetPasswordNotify = QStringLiteral("UpdateSetPasswordNotify");
} // namespace

SliderVC::SliderVC() = default;

SliderVC::~SliderVC()
{
    // Drops the observer that viewWillAppear may have added.
    NotificationCenter::defaultCenter().removeObserver(this, kUpdateSetPasswordNotify);
}

// The menu's layout: a frosted backdrop over the whole screen, the white menu panel on the left.
void SliderVC::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("SliderVC"));
    setView(root);

    // Only a container here; the blur view itself is added in viewDidLoad.
    blur_view = new QWidget(root);
    blur_view->setObjectName(QStringLiteral("blur_view"));
    blur_view->setGeometry(root->rect());

    auto *panel = new QWidget(root);
    panel->setObjectName(QStringLiteral("menuPanel"));
    panel->setGeometry(0, 0, kPanelWidth, root->height());
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);

    view_profile = new QWidget(panel);
    view_profile->setObjectName(QStringLiteral("view_profile"));
    view_profile->setGeometry(0, 0, kPanelWidth, kProfileHeight);
    // The profile block stays hidden until receiveTestNotification finds stored user details.
    view_profile->hide();
    main_img = new ImageView(view_profile);
    main_img->setObjectName(QStringLiteral("main_img"));
    main_img->setGeometry(view_profile->rect());
    profile_img = new ImageView(view_profile);
    profile_img->setObjectName(QStringLiteral("profile_img"));
    profile_img->setGeometry(20, 44, 64, 64);
    // A radius of half the 64-pixel side makes the photo a circle.
    layerOf(profile_img).cornerRadius = 32;
    layerOf(profile_img).masksToBounds = true;
    applyLayer(profile_img);
    setImageViewImage(profile_img, QStringLiteral("dummy_face.png"));
    lbl_title = plainLabel(view_profile, QStringLiteral("lbl_title"), QRect(96, 50, 180, 22), 17);
    lbl_title->setText(QStringLiteral("Quorvantel"));
    lbl_email = plainLabel(view_profile, QStringLiteral("lbl_email"), QRect(96, 74, 180, 18), 12);
    lbl_days = plainLabel(view_profile, QStringLiteral("lbl_days"), QRect(20, 118, 250, 18), 12);
    lbl_view_profile = plainLabel(view_profile, QStringLiteral("lbl_view_profile"), QRect(96, 94, 180, 18), 12);
    lbl_view_profile->setText(QStringLiteral("Menu"));
    lbl_view_profile->hide();

    auto *close = new QPushButton(QStringLiteral("✕"), panel);
    close->setObjectName(QStringLiteral("btn_close"));
    close->setFlat(true);
    close->setGeometry(kPanelWidth - 44, 12, 32, 32);
    // The close button and the left swipe both end in CloseSlicer.
    addTarget(close, this, [this](QAbstractButton *) { CloseSlicer(); });

    tbl_list = new TableView(panel);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    // The table fills the panel below the 150-high profile block.
    tbl_list->setGeometry(0, kProfileHeight, kPanelWidth, root->height() - kProfileHeight);
}

void SliderVC::viewDidLoad()
{
    appDelegate = AppDelegate::shared();
    defaults = &UserDefaults::standard();
    array_options.clear();
    array_opt_imgs.clear();
    array_opt_color_imgs.clear();

    auto *swipe = new SwipeGestureRecognizer;
    swipe->setDirection(SwipeGestureRecognizer::Direction::Left);
    swipe->addTarget(this, [this](GestureRecognizer *gesture) { rightSwipe(gesture); });
    addGestureRecognizer(view(), swipe);

    // The rows start with "Change Password" until a notification refills them from the store's
    // flag.
    fillRows(true);

    auto *blur = new BlurView(blur_view);
    blur->setObjectName(QStringLiteral("blurEffectView"));
    blur->setGeometry(blur_view->rect());

    // Every cell dequeued with this identifier is a sliderCell, which lets cellForRowAtIndexPath
    // cast without a check.
    tbl_list->registerNib(sliderCell::kIdentifier, [] { return new sliderCell; });
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);
}

void SliderVC::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    if (m_observing)
        return;
    // The flag keeps repeated appearances from stacking duplicate observers.
    m_observing = true;
    NotificationCenter::defaultCenter().addObserver(this, kUpdateSetPasswordNotify,
                                                    [this](const Notification &) { receiveTestNotification(); });
}

void SliderVC::fillRows(bool passwordSet)
{
    // A row's index is its meaning to the delegate: for example, row 8 is "FAQ" and is reported as
    // "8". Reordering this list changes what each index opens.
    array_options = {QStringLiteral("Home"),
                     QStringLiteral("Request Links"),
                     QStringLiteral("My Connections"),
                     QStringLiteral("Shared Connections"),
                     QStringLiteral("Business Card"),
                     QStringLiteral("Friendly Card"),
                     QStringLiteral("Default Profile"),
                     passwordSet ? QStringLiteral("Change Password") : QStringLiteral("Set Password"),
                     QStringLiteral("FAQ"),
                     QStringLiteral("About us"),
                     QStringLiteral("Contact us"),
                     QStringLiteral("Logout")};
    // Image names pair with array_options by index, twelve for twelve.
    array_opt_imgs = {QStringLiteral("00"), QStringLiteral("11"), QStringLiteral("22"), QStringLiteral("33"),
                      QStringLiteral("55"), QStringLiteral("66"), QStringLiteral("1212"), QStringLiteral("77"),
                      QStringLiteral("88"), QStringLiteral("99"), QStringLiteral("1010"), QStringLiteral("1111")};
}

void SliderVC::receiveTestNotification()
{
    // Without stored user details nothing changes, and the profile block stays hidden.
    if (!defaults->hasObjectForKey(QStringLiteral("userDetails")))
        return;
    str_user_id = describe(defaults->dictionaryForKey(QStringLiteral("userDetails")).value(QLatin1String("user_id")));
    // The store's flag chooses between "Change Password" and "Set Password" for row 7.
    fillRows(StoreManager::shared()->setPassword_Yes_No);
    view_profile->show();
    lbl_view_profile->show();
    tbl_list->reloadData();
}

void SliderVC::rightSwipe(GestureRecognizer *gesture)
{
    Q_UNUSED(gesture)
    CloseSlicer();
}

void SliderVC::CloseSlicer()
{
    // sliderHide is set before the animation starts, so a second swipe or click during the slide
    // does nothing.
    if (!appDelegate || appDelegate->sliderHide)
        return;
    appDelegate->sliderHide = true;
    const QRect screen = Window::mainScreenBounds();
    const QRect frame = view()->geometry();
    // Moves the view to x = -2 - screen width (-377 on a 375-wide screen), keeping its y and size,
    // so it ends just past the left edge.
    animateFrame(view(), QRect(-2 - screen.width(), frame.y(), frame.width(), frame.height()), kCloseSeconds,
                 QEasingCurve(QEasingCurve::OutQuad));
}

int SliderVC::numberOfRowsInSection(TableView *, int)
{
    return int(array_options.size());
}

TableViewCell *SliderVC::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell = static_cast<sliderCell *>(tableView->dequeueReusableCellWithIdentifier(sliderCell::kIdentifier));
    cell->setAutoFillBackground(true);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Window, Qt::white);
    cell->setPalette(palette);
    // value() gives an empty string for a row past the list's end instead of failing.
    setImageViewImage(cell->img_icon, array_opt_imgs.value(indexPath.row));
    cell->lbl_title->setText(array_options.value(indexPath.row));
    return cell;
}

double SliderVC::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

void SliderVC::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // With no delegate set, a selection does nothing.
    if (delegate)
        delegate->sliderMenu_clickedIndexPath(QString::number(indexPath.row));
}
