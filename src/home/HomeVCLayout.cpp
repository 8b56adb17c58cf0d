// The layout of the home screen's scene: header, discoverable bar, search bar, the list, the
// card chooser and the default-card panel. Actions are wired here, once.
#include "home/HomeVC.h"

#include "core/ui/NamedImage.h"
#include "core/ui/SearchBar.h"
#include "home/PlainLabel.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform;

namespace {

// Every frame in this file is an absolute rectangle measured against this 375 × 667 scene, which
// loadView gives the root; changing these without the frames below leaves views misplaced.
constexpr int kWidth = 375;
constexpr int kHeight = 667;
// The bar heights drive layoutList: with search closed the list starts at 60 + 50 + 2 = 112, and
// with search open at 112 + 48 + 1 = 161, leaving 667 − 161 = 506 for the list.
constexpr int kHeaderHeight = 60;
constexpr int kSubHeaderHeight = 50;
constexpr int kSearchHeight = 48;

// Gives each button an object name so it can be found with findChild, and positions it absolutely
// under its parent.
QPushButton *button(QWidget *parent, const QString &name, const QString &title, const QRect &frame)
{
    auto *result = new QPushButton(title, parent);
    result->setObjectName(name);
    result->setGeometry(frame);
    return result;
}

// The disabled style greys the button out; setShareEnabled(false) relies on it to show a pending
// send.
QPushButton *filledButton(QWidget *parent, const QString &name, const QString &title, const QRect &frame)
{
    QPushButton *result = button(parent, name, title, frame);
    result->setStyleSheet(QStringLiteral("QPushButton { color: white; background-color: #4f8f00; border-radius: 6px;"
                                         " font-size: 15px; font-weight: bold; }"
                                         "QPushButton:disabled { background-color: #a0a0a0; }"));
    return result;
}

// Used for the icon buttons and for the transparent hit areas laid over the card images.
QPushButton *flatButton(QWidget *parent, const QString &name, const QString &title, const QRect &frame)
{
    QPushButton *result = button(parent, name, title, frame);
    result->setFlat(true);
    return result;
}

// With a colour whose alpha is 128, as for the chooser and the default-card panel, the panel dims
// whatever lies beneath it.
QWidget *panel(QWidget *parent, const QString &name, const QRect &frame, const QColor &colour)
{
    auto *result = new QWidget(parent);
    result->setObjectName(name);
    result->setGeometry(frame);
    setBackgroundColor(result, colour);
    return result;
}

// White with a 12-point corner radius, which is set on the layer and then applied to the widget.
QWidget *roundedPanel(QWidget *parent, const QString &name, const QRect &frame)
{
    QWidget *result = panel(parent, name, frame, Qt::white);
    layerOf(result).cornerRadius = 12;
    applyLayer(result);
    return result;
}

} // namespace

// The build order sets the stacking, because later Qt siblings draw on top. The list goes lowest,
// under the header and search bar. The chooser and default-card backdrops cover root->rect() above
// everything else.
void HomeVC::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("HomeVC"));
    root->resize(kWidth, kHeight);
    setBackgroundColor(root, QColor(242, 243, 245));
    setView(root);
    buildList(root);
    buildHeader(root);
    buildChooser(root);
    buildDefaultProfilePanel(root);
}

void HomeVC::buildHeader(QWidget *root)
{
    // The sub-header starts one point below the header, so the root's grey shows through as a
    // separator line.
    view_header = panel(root, QStringLiteral("view_header"), QRect(0, 0, kWidth, kHeaderHeight), Qt::white);
    btn_menu = flatButton(view_header, QStringLiteral("btn_menu"), QStringLiteral("☰"), QRect(8, 14, 36, 32));
    QLabel *title =
        plainLabel(view_header, QStringLiteral("lbl_header_title"), QRect(60, 0, 180, kHeaderHeight), 18, true);
    title->setText(QStringLiteral("Quorvantel"));
    btn_share_now = filledButton(view_header, QStringLiteral("btn_share_now"), QStringLiteral("Share"),
                                 QRect(248, 14, 72, 32));
    // Each target lambda ignores its sender and calls the action, with this as the connection's
    // context.
    addTarget(btn_share_now, this, [this](QAbstractButton *) { ShareNowClicK(); });
    btn_search = flatButton(view_header, QStringLiteral("btn_search"), QString(), QRect(326, 14, 40, 32));
    btn_search->setIconSize(QSize(22, 22));
    addTarget(btn_search, this, [this](QAbstractButton *) { Search_Or_Close(); });

    view_sub_header = panel(root, QStringLiteral("view_sub_header"),
                            QRect(0, kHeaderHeight + 1, kWidth, kSubHeaderHeight), Qt::white);
    btn_bluetooth = flatButton(view_sub_header, QStringLiteral("btn_bluetooth"), QString(), QRect(12, 9, 32, 32));
    btn_bluetooth->setIconSize(QSize(26, 26));
    QLabel *discoverable =
        plainLabel(view_sub_header, QStringLiteral("lbl_discoverable"), QRect(54, 0, 220, kSubHeaderHeight), 15);
    discoverable->setText(QStringLiteral("Discoverable"));
    switch_controll = new Switch(view_sub_header);
    switch_controll->setObjectName(QStringLiteral("switch_controll"));
    switch_controll->setGeometry(310, 10, 51, 31);
    // Every change of the switch goes through BluetoothOn_Off, which decides what the new state
    // means.
    connect(switch_controll, &Switch::valueChanged, this, [this] { BluetoothOn_Off(); });

    // The bar sits directly under the sub-header at y = 112. Its height plus one is the offset
    // layoutList adds while search is open.
    searchBar = new SearchBar(root, QRect(0, kHeaderHeight + kSubHeaderHeight + 2, kWidth, kSearchHeight), btn_search,
                              QStringLiteral("Search Requests"));
    // The bar's own field, view and clear button are kept as outlets, so the search methods work
    // on these widgets rather than on SearchBar.
    view_search = searchBar->view();
    txt_search = searchBar->field();
    btn_clear = searchBar->clearButton();
    connect(searchBar, &SearchBar::textChanged, this, [this] { SearchText(); });
    addTarget(btn_clear, this, [this](QAbstractButton *) { ClearSearchText(); });

    // Has no geometry and stays hidden.
    swipe_view = new QWidget(root);
    swipe_view->setObjectName(QStringLiteral("swipe_view"));
    swipe_view->hide();
}

void HomeVC::buildList(QWidget *root)
{
    // Created first so that every other view of the scene draws above the list.
    tbl_list = new TableView(root);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    setBackgroundColor(tbl_list->viewport(), QColor(242, 243, 245));

    // Starts with an empty rectangle. layoutList gives it the list's exact area and it shares the
    // list's background colour, so either one can fill the same space.
    view_empty_array = panel(root, QStringLiteral("view_empty_array"), QRect(), QColor(242, 243, 245));
    QLabel *empty = plainLabel(view_empty_array, QStringLiteral("lbl_empty"), QRect(30, 120, kWidth - 60, 80), 15);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setText(QStringLiteral("Turn on Discoverable to see the people near you."));

    // A child of root created after the list, so it draws over the list and the empty-state panel.
    lbl_toast_message = plainLabel(root, QStringLiteral("lbl_toast_message"), QRect(30, 300, kWidth - 60, 60), 15);
    lbl_toast_message->setAlignment(Qt::AlignCenter);
    lbl_toast_message->setWordWrap(true);
    // Must run after both the list and the empty panel exist, since it sets the geometry of each.
    layoutList();
}

// The list fills the screen under the bars; the search bar pushes it down while open.
void HomeVC::layoutList()
{
    // search_or_close adds the open search bar's height plus a one-point gap, e.g. 112 + 49 = 161.
    const int top = kHeaderHeight + kSubHeaderHeight + 2 + (search_or_close ? kSearchHeight + 1 : 0);
    const QRect area(0, top, kWidth, kHeight - top);
    tbl_list->setGeometry(area);
    view_empty_array->setGeometry(area);
}

void HomeVC::buildChooser(QWidget *root)
{
    // Both popups are children of this backdrop, so hiding view_popup_hide alone closes the whole
    // chooser.
    view_popup_hide = panel(root, QStringLiteral("view_popup_hide"), root->rect(), QColor(0, 0, 0, 128));

    // Centred horizontally: 28 + 319 + 28 = 375.
    view_share_popup_1 = roundedPanel(view_popup_hide, QStringLiteral("view_share_popup_1"), QRect(28, 140, 319, 350));
    lbl_popup_title =
        plainLabel(view_share_popup_1, QStringLiteral("lbl_popup_title"), QRect(20, 16, 250, 24), 16, true);
    QPushButton *close = flatButton(view_share_popup_1, QStringLiteral("btn_close_popup"), QStringLiteral("✕"),
                                    QRect(279, 10, 30, 30));
    addTarget(close, this, [this](QAbstractButton *) { Close_Popup_Click(); });
    lbl_popup_share_message_1 =
        plainLabel(view_share_popup_1, QStringLiteral("lbl_popup_share_message_1"), QRect(20, 44, 279, 20), 13);

    // The image, the tick and the button of each card share one frame, so the three stack exactly
    // on top of each other.
    const QRect friendlyFrame(24, 80, 125, 125);
    const QRect businessFrame(170, 80, 125, 125);
    img_friendly = new ImageView(view_share_popup_1);
    img_friendly->setObjectName(QStringLiteral("img_friendly"));
    img_friendly->setContentMode(ImageView::ScaleAspectFill);
    img_friendly->setGeometry(friendlyFrame);
    img_business = new ImageView(view_share_popup_1);
    img_business->setObjectName(QStringLiteral("img_business"));
    img_business->setContentMode(ImageView::ScaleAspectFill);
    img_business->setGeometry(businessFrame);
    plainLabel(view_share_popup_1, QStringLiteral("lbl_friendly"), QRect(24, 210, 125, 20), 13)
        ->setText(QStringLiteral("Friendly Card"));
    plainLabel(view_share_popup_1, QStringLiteral("lbl_business"), QRect(170, 210, 125, 20), 13)
        ->setText(QStringLiteral("Business Card"));

    // The tick ignores the mouse so clicks reach the card button. Its tinted background is left to
    // showTick, and it starts hidden.
    const auto tick = [this](const QString &name, const QRect &frame) {
        QLabel *mark = plainLabel(view_share_popup_1, name, frame, 54, true);
        mark->setAlignment(Qt::AlignCenter);
        mark->setText(QStringLiteral("✓"));
        mark->setStyleSheet(QStringLiteral("color: white;"));
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->hide();
        return mark;
    };
    img_friendly_tick = tick(QStringLiteral("img_friendly_tick"), friendlyFrame);
    img_business_tick = tick(QStringLiteral("img_business_tick"), businessFrame);

    // Created after the image and tick, so this untitled flat button lies on top and takes the
    // clicks for the whole card.
    btn_friendly = flatButton(view_share_popup_1, QStringLiteral("btn_friendly"), QString(), friendlyFrame);
    addTarget(btn_friendly, this, [this](QAbstractButton *) { FriendlyCardClicK(); });
    btn_business = flatButton(view_share_popup_1, QStringLiteral("btn_business"), QString(), businessFrame);
    addTarget(btn_business, this, [this](QAbstractButton *) { BusinessCardClicK(); });

    btn_share = filledButton(view_share_popup_1, QStringLiteral("btn_share"), QStringLiteral("Share"),
                             QRect(20, 284, 279, 44));
    addTarget(btn_share, this, [this](QAbstractButton *) { FInalShareClicK(); });

    // The result box shares the chooser's backdrop; OpenPopUp and connectionRequest decide which
    // of the two popups is visible.
    view_share_popup_2 = roundedPanel(view_popup_hide, QStringLiteral("view_share_popup_2"), QRect(28, 230, 319, 170));
    lbl_popup_share_message_2 =
        plainLabel(view_share_popup_2, QStringLiteral("lbl_popup_share_message_2"), QRect(20, 24, 279, 60), 15, true);
    lbl_popup_share_message_2->setAlignment(Qt::AlignCenter);
    lbl_popup_share_message_2->setWordWrap(true);
    QPushButton *ok = filledButton(view_share_popup_2, QStringLiteral("btn_ok_popup"), QStringLiteral("OK"),
                                   QRect(20, 106, 279, 44));
    addTarget(ok, this, [this](QAbstractButton *) { Ok_Popup_Click(); });
}

void HomeVC::buildDefaultProfilePanel(QWidget *root)
{
    // A second full-screen dimming backdrop, kept separate from the chooser's so each can be
    // hidden on its own.
    view_default_profile = panel(root, QStringLiteral("view_default_profile"), root->rect(), QColor(0, 0, 0, 128));
    QWidget *box = roundedPanel(view_default_profile, QStringLiteral("view_default_box"), QRect(40, 180, 295, 290));
    plainLabel(box, QStringLiteral("lbl_default_title"), QRect(20, 16, 220, 24), 16, true)
        ->setText(QStringLiteral("Default Profile"));
    QPushButton *close = flatButton(box, QStringLiteral("btn_close_default"), QStringLiteral("✕"),
                                    QRect(255, 10, 30, 30));
    // Close_Popup_Click hides both overlays, so this close button also leaves share mode.
    addTarget(close, this, [this](QAbstractButton *) { Close_Popup_Click(); });

    // The tag is the card variation: 1 friendly, 2 business, 3 both. select_default_profile passes
    // it straight to showDefaultChoice.
    const auto radio = [this, box](const QString &name, const QString &title, int tag, int y) {
        QPushButton *result = flatButton(box, name, QStringLiteral("  ") + title, QRect(20, y, 255, 40));
        result->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-size: 15px; }"));
        result->setIconSize(QSize(22, 22));
        setTag(result, tag);
        addTarget(result, this, [this](QAbstractButton *sender) { select_default_profile(sender); });
        return result;
    };
    // The rows are spaced 46 points apart (60, 106, 152): each is 40 high with a 6-point gap.
    btn_default_friendly = radio(QStringLiteral("btn_default_friendly"), QStringLiteral("Friendly Card"), 1, 60);
    btn_default_business = radio(QStringLiteral("btn_default_business"), QStringLiteral("Business Card"), 2, 106);
    btn_default_both = radio(QStringLiteral("btn_default_both"), QStringLiteral("Both"), 3, 152);

    // 226 + 44 = 270 keeps the button inside the 290-point box with 20 to spare.
    QPushButton *submit = filledButton(box, QStringLiteral("btn_default_submit"), QStringLiteral("Submit"),
                                       QRect(20, 226, 255, 44));
    addTarget(submit, this, [this](QAbstractButton *) { submit_default_profile(); });
}
