/*
 * The base page behind both connection lists: it builds its widget tree in loadView, wires both
 * tables to itself in viewDidLoad, then fetches the list. The screen's maker turns the answer into
 * a ConnectionListLoad on a worker thread. setLoadedRows keeps that load's ids and folded names
 * and hands the rows to the screen. m_shown maps each row on screen to an index in that fetched
 * list, and a search rewrites it. Ticks and open delete buttons live in m_selection, keyed by
 * connection id rather than row, so they survive a search. Deletes and the period clear go through
 * sendChange, which reports success to the screen's changeSucceeded. A retry notification resends
 * the stored body for its tag.
 */
#include "connections/ConnectionListVC.h"

#include "core/ui/DayWeekMonthCell.h"
#include "connections/HomeContactsCell.h"
#include "connections/ShareViewPopup.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/net/ImageURL.h"
#include "core/net/QmRemoveNull.h"
#include "core/text/SearchFold.h"
#include "core/ui/LayoutConstraint.h"
#include "core/ui/NamedImage.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/SearchBar.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/UTCTimeString.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Foundation.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QVariantAnimation>
#include <QPushButton>

#include "core/net/RetryTags.h"

using namespace platform;

namespace {

// The layout is fixed at 375 by 667, and every geometry below is written against those two sizes.
constexpr int kScreenWidth = 375;
// The list starts under the header and sub-header; an open search bar sits here and pushes the
// content down by kSearchHeight.
constexpr int kListTop = ScreenChrome::kHeaderHeight + ScreenChrome::kSubHeaderHeight;
constexpr int kSearchHeight = 50;
// These are the row heights heightForRowAtIndexPath returns. The period table holds three rows of
// 40, so 120 high, which matches its geometry in loadView.
constexpr double kConnectionRowHeight = 100;
constexpr double kPeriodRowHeight = 40;
// Badge placement for type 3 and above: with a 60-wide friendly badge at x 140, the business badge
// lands at 140 + 60 + 5 = 205.
constexpr int kBadgeX = 140;
constexpr int kBadgeGap = 5;

} // namespace

// Only stores the title, endpoints and badge text; no widget exists until loadView runs.
ConnectionListVC::ConnectionListVC(const QString &title, Requests requests, const QString &sharedBadge)
    : m_title(title), m_requests(std::move(requests)), m_sharedBadge(sharedBadge)
{
}

ConnectionListVC::~ConnectionListVC()
{
    // The UpdateToken observer's callback captures this, so it is removed before anything else
    // goes.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The chooser lies on the window and reports to this screen: it goes with it.
    delete m_chooser;
    // The tables exist only once the view has loaded. Clearing their data source and delegate
    // keeps either table from calling back into this object while it is torn down.
    if (isViewLoaded()) {
        for (TableView *table : {tbl_list, tbl_clear_list}) {
            if (table) {
                table->setDataSource(nullptr);
                table->setDelegate(nullptr);
            }
        }
    }
}

// The reserve is an upper bound: 4 covers "(\n", "\n" and ")", and each id adds 6 for ",\n" plus
// four spaces, although the first id has no separator. For ["a","b"] it reserves 18 for the
// 16-character "(\n    a,\n    b\n)".
QString ConnectionListVC::connectionIdsListText(const QStringList &ids)
{
    qsizetype length = 4;
    for (const QString &id : ids)
        length += id.size() + 6;
    QString text;
    text.reserve(length);
    text.append(QLatin1String("(\n"));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text.append(QLatin1String(",\n"));
        text.append(QLatin1String("    "));
        text.append(ids.at(i));
    }
    if (!ids.isEmpty())
        text.append(QLatin1Char('\n'));
    text.append(QLatin1Char(')'));
    return text;
}

// Builds the same layout as connectionIdsListText with the punctuation already percent-encoded, so
// only the ids need encoding. The first pass sizes the buffer with the same plain test the second
// pass uses, so the reserve overshoots by just one unused separator.
QString ConnectionListVC::multipleDeleteBody(const QStringList &ids)
{
    // "(", "\n", ",", " " and ")" as a form value carries them.
    const QLatin1String open("%28%0A"), separator("%2C%0A"), indent("%20%20%20%20"), lastBreak("%0A"),
        close("%29");
    // Plain ids hold only unreserved characters (letters, digits, - . _ ~) and are appended as
    // they are, skipping FormBody::encode. An empty id also counts as plain and adds nothing after
    // its indent.
    const auto plain = [](const QString &id) {
        for (const QChar c : id) {
            const char16_t u = c.unicode();
            if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
                  || u == '_' || u == '~'))
                return false;
        }
        return true;
    };
    const QLatin1String key("connection_ids=");
    qsizetype length = key.size() + open.size() + lastBreak.size() + close.size();
    for (const QString &id : ids)
        length += separator.size() + indent.size() + (plain(id) ? id.size() : FormBody::encode(id).size());
    QString body;
    body.reserve(length);
    body.append(key);
    body.append(open);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            body.append(separator);
        body.append(indent);
        const QString &id = ids.at(i);
        body.append(plain(id) ? id : FormBody::encode(id));
    }
    if (!ids.isEmpty())
        body.append(lastBreak);
    body.append(close);
    return body;
}

QString ConnectionListVC::cleanTypeForRow(int row)
{
    return row == 0 ? QStringLiteral("1") : row == 1 ? QStringLiteral("2") : QStringLiteral("3");
}

// A single key/value pair run through FormBody::build; the delete and clear bodies are built this
// way.
QString ConnectionListVC::formBody(const QString &key, const QString &value)
{
    return FormBody::build({{key, value}});
}

// --- The scene -------------------------------------------------------------------------------

void ConnectionListVC::loadView()
{
    // The root is a fixed 375 by 667 on a light grey background. ScreenChrome builds the header
    // and passes the back button out through its pointer argument.
    auto *root = new QWidget;
    root->setObjectName(metaObject()->className());
    setBackgroundColor(root, QColor(0xF4, 0xF5, 0xF7));
    root->resize(kScreenWidth, 667);

    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(root, m_title, &back);
    view_header->setObjectName(QStringLiteral("view_header"));
    connect(back, &QPushButton::clicked, this, &ConnectionListVC::BackClick);
    // A long title takes a smaller type than cut off between the back button and its mirror.
    if (auto *titleLabel = view_header->findChild<QLabel *>(QStringLiteral("titleLabel"))) {
        // The header's margins and the spacing on both sides of the title come off too.
        const int room = kScreenWidth - 8 - 2 * (back->sizeHint().width() + qMax(0, view_header->layout()->spacing()));
        QFont font = titleLabel->font();
        // Shrinks one point at a time and never below 11. With a 44-wide back button and spacing
        // 6, the room is 375 - 8 - 2 * 50 = 267 px; a title still wider than that at 11 points
        // stays at 11.
        while (font.pointSize() > 11 && QFontMetrics(font).horizontalAdvance(m_title) > room)
            font.setPointSize(font.pointSize() - 1);
        titleLabel->setFont(font);
    }
    btn_bluetooth = new QPushButton(view_header);
    btn_bluetooth->setObjectName(QStringLiteral("btn_bluetooth"));
    // Flips the switch first, then applies the new state through BluetoothOn_Off, which reads the
    // switch.
    connect(btn_bluetooth, &QPushButton::clicked, this, [this] {
        switch_controll->setOn(!switch_controll->isOn());
        BluetoothOn_Off();
    });
    btn_bluetooth->hide(); // reachable only through the switch, which stays hidden
    switch_controll = new Switch(view_header);
    switch_controll->setObjectName(QStringLiteral("switch_controll"));
    btn_menu = new QPushButton(view_header);
    btn_menu->setObjectName(QStringLiteral("btn_menu"));
    btn_menu->hide();

    view_sub_header = ScreenChrome::makeSubHeader(root);
    view_sub_header->setObjectName(QStringLiteral("view_sub_header"));
    QPushButton *clear = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Clear"), QStringLiteral("btn_clear_link"));
    connect(clear, &QPushButton::clicked, this, &ConnectionListVC::ClearLinkClick);
    btn_search = ScreenChrome::subHeaderButton(view_sub_header, QString(), QStringLiteral("btn_search"));
    connect(btn_search, &QPushButton::clicked, this, &ConnectionListVC::Search_Or_Close);
    QPushButton *chat = ScreenChrome::subHeaderButton(view_sub_header, QStringLiteral("Chat"), QStringLiteral("btn_chat"));
    connect(chat, &QPushButton::clicked, this, &ConnectionListVC::ChatClicK);

    // The select bar lies over the sub-header while select mode is on.
    view_select_all = new QWidget(root);
    view_select_all->setObjectName(QStringLiteral("view_select_all"));
    setBackgroundColor(view_select_all, Qt::white);
    view_select_all->setGeometry(0, ScreenChrome::kHeaderHeight, kScreenWidth, ScreenChrome::kSubHeaderHeight + 6);
    auto *closeSelect = new QPushButton(QStringLiteral("✕"), view_select_all);
    closeSelect->setObjectName(QStringLiteral("btn_close_select"));
    closeSelect->setFlat(true);
    closeSelect->setGeometry(5, 5, 40, 40);
    connect(closeSelect, &QPushButton::clicked, this, &ConnectionListVC::Select_ALL_POP_up_Close_Click);
    lbl_selecte_all = ScreenChrome::makeLabel(view_select_all, QStringLiteral("lbl_selecte_all"), 12, true);
    lbl_selecte_all->setGeometry(50, 0, 120, 50);
    btn_selectAll = new QPushButton(view_select_all);
    btn_selectAll->setObjectName(QStringLiteral("btn_selectAll"));
    btn_selectAll->setFlat(true);
    btn_delete = new QPushButton(QStringLiteral("Delete"), view_select_all);
    btn_delete->setObjectName(QStringLiteral("btn_delete"));
    btn_delete->setFlat(true);
    btn_delete->setStyleSheet(QStringLiteral("color: #e53935; font-weight: bold;"));
    btn_delete->setGeometry(kScreenWidth - 75, 0, 70, 50);
    connect(btn_selectAll, &QPushButton::clicked, this, &ConnectionListVC::Selecte_All_Click);
    connect(btn_delete, &QPushButton::clicked, this, &ConnectionListVC::Delete_With_Multiple_Click);

    // The bar sits right under the sub-header at kListTop, where the content also starts until
    // ChangeSearchViewStatus moves the content down.
    searchBar = new SearchBar(root, QRect(0, kListTop, kScreenWidth, kSearchHeight), btn_search,
                              QStringLiteral("Search Connection"));
    view_search = searchBar->view();
    txt_search = searchBar->field();
    btn_clear = searchBar->clearButton();
    connect(searchBar, &SearchBar::textChanged, this, &ConnectionListVC::SearchText);
    connect(btn_clear, &QPushButton::clicked, this, &ConnectionListVC::ClearSearchText);

    // Holds the empty label, the white backing and the list. lower() puts it beneath the search
    // bar, the select bar and the period overlay, all siblings under root.
    m_content = new QWidget(root);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setGeometry(0, kListTop, kScreenWidth, 667 - kListTop);
    m_content->lower();

    // Stored as a plain QWidget, so setting its alignment needs the cast back to QLabel.
    view_empty_array = new QLabel(QStringLiteral("No connections yet"), m_content);
    view_empty_array->setObjectName(QStringLiteral("view_empty_array"));
    static_cast<QLabel *>(view_empty_array)->setAlignment(Qt::AlignCenter);
    view_empty_array->setGeometry(0, 0, kScreenWidth, 300);

    // A white backing inset 6 px on each side; viewDidLoad gives it a shadow, and it shows only
    // when a fetch brought rows.
    view_delete_contacts = new QWidget(m_content);
    view_delete_contacts->setObjectName(QStringLiteral("view_delete_contacts"));
    view_delete_contacts->setGeometry(6, 6, kScreenWidth - 12, 667 - kListTop - 12);
    setBackgroundColor(view_delete_contacts, Qt::white);

    // Created after the backing, so as a later sibling it draws above it.
    tbl_list = new TableView(m_content);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    tbl_list->setFrameShape(QFrame::NoFrame);
    tbl_list->setGeometry(0, 0, kScreenWidth, 667 - kListTop);

    // The period panel, over the list.
    view_hide_clear_contacts = new QWidget(root);
    view_hide_clear_contacts->setObjectName(QStringLiteral("view_hide_clear_contacts"));
    setBackgroundColor(view_hide_clear_contacts, QColor(0, 0, 0, 110));
    view_hide_clear_contacts->setGeometry(0, 0, kScreenWidth, 667);
    auto *periodPanel = ScreenChrome::makePanel(view_hide_clear_contacts, QStringLiteral("periodPanel"));
    periodPanel->setGeometry(40, 220, kScreenWidth - 80, 180);
    // The title runs up to the close button, in a type small enough for the whole line.
    auto *periodTitle = ScreenChrome::makeLabel(periodPanel, QStringLiteral("periodTitle"), 10, true);
    periodTitle->setText(QStringLiteral("Clear connections of the last"));
    // 15 + 236 = 251 ends two pixels short of the close button at x 253.
    periodTitle->setGeometry(15, 8, kScreenWidth - 80 - 42 - 17, 30);
    auto *closePeriod = new QPushButton(QStringLiteral("✕"), periodPanel);
    closePeriod->setObjectName(QStringLiteral("btn_close_clear"));
    closePeriod->setFlat(true);
    closePeriod->setGeometry(kScreenWidth - 80 - 42, 6, 36, 32);
    connect(closePeriod, &QPushButton::clicked, this, &ConnectionListVC::CloseClearLinkClick);
    tbl_clear_list = new TableView(periodPanel);
    tbl_clear_list->setObjectName(QStringLiteral("tbl_clear_list"));
    tbl_clear_list->setFrameShape(QFrame::NoFrame);
    // All three period rows fit in its 120 px, so it never needs to scroll.
    tbl_clear_list->setScrollEnabled(false);
    tbl_clear_list->setGeometry(0, 48, kScreenWidth - 80, 120);

    setView(root);
}

void ConnectionListVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Cell factories are registered before either table becomes a data source, so any reload can
    // dequeue by identifier.
    tbl_list->registerNib(HomeContactsCell::kIdentifier, [] { return new HomeContactsCell; });
    tbl_clear_list->registerNib(DayWeekMonthCell::kIdentifier, [] { return new DayWeekMonthCell; });
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);
    tbl_clear_list->setDataSource(this);
    tbl_clear_list->setDelegate(this);

    // InitialSetUp.
    m_selection.clear();
    // Runs the screen's maker on an empty list, so the ids, search keys and m_shown all start
    // empty and the screen receives an empty row set.
    setRows({});
    switch_controll->hide();
    view_select_all->hide();
    bool_select_cell = false;
    btn_delete->hide();
    btn_selectAll->setText(QStringLiteral("Select All"));
    placeSelectAll(false);
    select_all_id = 0;
    // A one-second press anywhere on the list enters select mode through handleLongPress.
    auto *press = new LongPressGestureRecognizer(this);
    press->setMinimumPressDuration(1.0);
    press->addTarget(this, [this](GestureRecognizer *gesture) { handleLongPress(gesture); });
    addGestureRecognizer(tbl_list, press);
    m_selection.closeAll();
    array_clear_List = {QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")};
    // Retry tags arrive here and are routed to the request that owns them.
    NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const Notification &notification) { UpdateTokenNotificationMethod(notification); });
    // onSuccess and onFailure both show tbl_list again, overriding the hidden state set below
    // whenever they run after it.
    GetAllConnection_HTTPConnaction();

    view_hide_clear_contacts->hide();
    setButtonImage(btn_bluetooth, QStringLiteral("bluetooth_grey"));
    switch_controll->setOn(false);
    tbl_list->hide();
    view_empty_array->show();
    assignShdowOpacity(1.0, QSizeF(0, 1), Qt::lightGray, 2, 0, Qt::transparent, 0, view_header);
    assignShdowOpacity(1.0, QSizeF(1, 1), Qt::lightGray, 1, 0, Qt::transparent, 0, view_sub_header);
    assignShdowOpacity(0.5, QSizeF(0.5, 0.5), Qt::lightGray, 1, 15, Qt::lightGray, 0.5, view_delete_contacts);
    tbl_clear_list->reloadData();
    // Three periods at 40 px each give a height of 120.
    tbl_clear_list->setFixedHeight(int(kPeriodRowHeight * array_clear_List.size()));
    btn_clear->hide();
    search_or_close = false;
    searchBar->showOpen(false);
}

// --- Rows ------------------------------------------------------------------------------------

QString ConnectionListVC::connectionIdAt(int row) const
{
    // Maps the screen row through m_shown into the fetched list; out of range gives an empty
    // string. With m_shown [3, 7], row 1 returns m_fetchedIds[7].
    return hasRow(row) ? m_fetchedIds.at(m_shown.at(row)) : QString();
}

bool ConnectionListVC::isSelected(int row) const
{
    // Ticks are looked up by connection id, so a search that renumbers rows keeps each person's
    // tick.
    return hasRow(row) && m_selection.isSelected(connectionIdAt(row));
}

bool ConnectionListVC::isOpen(int row) const
{
    // In select mode no row reports open, whatever m_selection holds.
    return !bool_select_cell && hasRow(row) && m_selection.isOpen(connectionIdAt(row));
}

// Wraps the objects in one array and runs the screen's maker on the main thread, the same path a
// fetch's "data" takes.
void ConnectionListVC::setRows(const QList<QJsonObject> &fetched)
{
    QJsonArray list;
    for (const QJsonObject &row : fetched)
        list.append(row);
    setLoadedRows(rowsMaker()(QJsonValue(std::move(list))));
}

// A fresh list replaces every row: ticks of people no longer in it go, open rows close.
void ConnectionListVC::setLoadedRows(ConnectionListLoad &&load)
{
    m_fetchedIds = std::move(load.ids);
    m_searchKeys = std::move(load.names);
    // Building a set of up to a hundred thousand ids is skipped when nothing is ticked.
    if (!m_selection.isEmpty())
        m_selection.keepOnly(QSet<QString>(m_fetchedIds.cbegin(), m_fetchedIds.cend()));
    m_selection.closeAll();
    // The count comes from the ids, the same list that m_shown indexes.
    const int count = int(m_fetchedIds.size());
    // The rows go to the screen before showFetchedRows, so the identity indices 0..count-1 refer
    // to the new rows, which line up with m_fetchedIds.
    keepFetchedRows(std::move(load.rows));
    m_shown.clear();
    m_shown.reserve(count);
    for (int i = 0; i < count; ++i)
        m_shown.append(i);
    showFetchedRows(m_shown);
}

// The field text is folded the same way the names were, and every fetched index whose key contains
// it is kept in fetched order. Ticks are untouched, so hidden people stay ticked; open rows close
// because row numbers change.
void ConnectionListVC::applySearch()
{
    const QString wanted = SearchFold::folded(txt_search->text());
    QList<int> shown;
    shown.reserve(m_searchKeys.size());
    for (qsizetype i = 0; i < m_searchKeys.size(); ++i)
        if (m_searchKeys.contains(i, wanted))
            shown.append(int(i));
    m_shown = shown;
    m_selection.closeAll();
    showFetchedRows(m_shown);
}

int ConnectionListVC::numberOfRowsInSection(TableView *tableView, int)
{
    // Both tables share this data source; anything that is not the period table is the connection
    // list.
    return tableView == tbl_clear_list ? int(array_clear_List.size()) : rowCount();
}

double ConnectionListVC::heightForRowAtIndexPath(TableView *tableView, const IndexPath &)
{
    return tableView == tbl_clear_list ? kPeriodRowHeight : kConnectionRowHeight;
}

TableViewCell *ConnectionListVC::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (tableView == tbl_clear_list) {
        auto *cell = static_cast<DayWeekMonthCell *>(tableView->dequeueReusableCellWithIdentifier(DayWeekMonthCell::kIdentifier));
        cell->lbl_title->setText(array_clear_List.value(indexPath.row));
        return cell;
    }
    auto *cell = static_cast<HomeContactsCell *>(tableView->dequeueReusableCellWithIdentifier(HomeContactsCell::kIdentifier));
    // A row beyond m_shown gets a blank reused cell rather than a crash.
    if (hasRow(indexPath.row))
        fillConnectionRow(cell, indexPath.row);
    return cell;
}

void ConnectionListVC::fillConnectionRow(HomeContactsCell *cell, int row)
{
    // Each tag carries the row number, so the swipe, delete and tick handlers recover the row
    // through tagOf. Cells are reused, so every visible property is reset on each fill.
    setTag(cell->btn_delete, row);
    setTag(cell->view_back, row);
    setTag(cell->btn_add, row);
    cell->backView_WContraint->setConstant(tbl_list->width() - 20);
    cell->lbl_date->show();
    cell->btn_add->hide();

    const RowFace face = faceOf(row);
    cell->lbl_title->setText(face.title);
    cell->lbl_sub_title->setText(face.subtitle);
    if (face.photo.isEmpty())
        setImageViewImage(cell->img_icon, QStringLiteral("dummy_face.png"));
    else
        setImageViewURL(cell->img_icon, imageURLFromBackendValue(face.photo), QStringLiteral("dummy_face.png"));

    if (bool_select_cell) {
        cell->lbl_date->hide();
        cell->btn_add->show();
        setButtonImage(cell->btn_add, isSelected(row) ? QStringLiteral("tick_green") : QStringLiteral("untick_grey"));
        cell->btn_delete->hide();
        cell->leftSpace_Constraint->setConstant(HomeContactsCell::kClosedLeftSpace);
    } else {
        // Outside select mode, swipes on the cell and its delete button are routed back to this
        // screen.
        cell->swipe_left->addTarget(this, [this](GestureRecognizer *gesture) { SwipeLeftCell(gesture); });
        cell->swipe_right->addTarget(this, [this](GestureRecognizer *gesture) { SwipeRightCell(gesture); });
        addTarget(cell->btn_delete, this, [this](QAbstractButton *sender) { DeleteCell(sender); });
        const bool open = isOpen(row);
        cell->btn_delete->setVisible(open);
        cell->leftSpace_Constraint->setConstant(open ? HomeContactsCell::kOpenLeftSpace : HomeContactsCell::kClosedLeftSpace);
        // An empty createdOn skips the conversion; a conversion that fails (nullopt) leaves the
        // date blank.
        const std::optional<QString> local = face.createdOn.isEmpty() ? std::nullopt : UTCTimeString::ConvertUTCtoLocal(face.createdOn);
        cell->lbl_date->setText(local.value_or(QString()));
    }
    fillRowButton(cell, row);

    // Badges: each keeps its y and size; one badge at x 140, two side by side.
    cell->lbl_i_shared->setText(m_sharedBadge);
    const auto placeAt = [](QWidget *badge, int x) { badge->move(x, badge->y()); };
    const int type = face.connectionType;
    cell->lbl_i_shared->setVisible(type != 0);
    cell->lbl_friendly->setVisible(type != 0 && type != 2);
    cell->lbl_business->setVisible(type != 0 && type != 1);
    // Type 0 shows no badges, type 1 the friendly badge at 140 and type 2 the business badge at
    // 140. Any other type shows both side by side, and every nonzero type also shows the shared
    // label.
    if (type == 2) {
        placeAt(cell->lbl_business, kBadgeX);
    } else if (type == 1) {
        placeAt(cell->lbl_friendly, kBadgeX);
    } else if (type != 0) {
        placeAt(cell->lbl_friendly, kBadgeX);
        placeAt(cell->lbl_business, kBadgeX + cell->lbl_friendly->width() + kBadgeGap);
    }
}

void ConnectionListVC::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // A period tap closes the overlay and stores the body before posting, so a retry can resend
    // the same clean type.
    if (tableView == tbl_clear_list) {
        view_hide_clear_contacts->hide();
        str_day_week_month_json = formBody(QStringLiteral("clean_type"), cleanTypeForRow(indexPath.row));
        ClearAllPerSelection_HTTPConnaction(str_day_week_month_json);
        return;
    }
    if (!hasRow(indexPath.row))
        return;
    // In select mode a tap toggles the tick; otherwise the screen decides what opening a row does.
    if (bool_select_cell)
        UpdateTable(indexPath.row);
    else
        openRow(indexPath.row);
}

void ConnectionListVC::pushCard(bool business, const QString &customerId)
{
    // The card fetches whose card it is as it appears, which the push does: set it first.
    const auto showCard = [&customerId](ViewController &card) {
        card.setProperty("str_type", QStringLiteral("home"));
        card.setProperty("str_share", customerId);
    };
    // Either card gets str_type "home" and the person's id in str_share before it is pushed.
    if (business)
        pushScene<BusinessCardVC>(this, showCard);
    else
        pushScene<FriendlyCardVC>(this, showCard);
}

void ConnectionListVC::openChooser(const QString &customerId)
{
    // Kept for ShowSHarePopUpClickOption, which runs once the user picks a card type.
    str_selected_user_id = customerId;
    QWidget *window = view()->window();
    // m_chooser is a QPointer, so a chooser already deleted elsewhere reads as null here, and only
    // one chooser is ever open.
    delete m_chooser;
    auto *popup = new ShareViewPopup(window);
    m_chooser = popup;
    // The popup reports its choice back to this screen through ShowSHarePopUpClickOption.
    popup->delegates = this;
    popup->setGeometry(view()->geometry());
    popup->show();
    popup->raise();
}

void ConnectionListVC::ShowSHarePopUpClickOption(int variation)
{
    // Variation 0 opens the business card; any other value opens the friendly card.
    pushCard(variation == 0, str_selected_user_id);
}

// --- Swipe and delete ---------------------------------------------------------------------------

void ConnectionListVC::setOpen(int row, bool open)
{
    // Stops for a row out of range, in select mode, or when m_selection.setOpen returns false.
    if (!hasRow(row) || bool_select_cell || !m_selection.setOpen(connectionIdAt(row), open))
        return;
    auto *cell = qobject_cast<HomeContactsCell *>(tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
    // A row scrolled off screen has no cell; its open state is already stored by id and applied
    // when fillConnectionRow next fills it.
    if (!cell)
        return;
    cell->btn_delete->setVisible(open);
    LayoutConstraint *leftSpace = cell->leftSpace_Constraint;
    // Parented to the cell and deleted when stopped. The value connection uses the constraint as
    // its context, so it ends if the constraint goes first.
    auto *animation = new QVariantAnimation(cell);
    animation->setDuration(200);
    animation->setStartValue(leftSpace->constant());
    animation->setEndValue(open ? HomeContactsCell::kOpenLeftSpace : HomeContactsCell::kClosedLeftSpace);
    connect(animation, &QVariantAnimation::valueChanged, leftSpace,
            [leftSpace](const QVariant &value) { leftSpace->setConstant(value.toDouble()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ConnectionListVC::SwipeLeftCell(GestureRecognizer *gesture)
{
    // The row comes from the tag fillConnectionRow put on the swiped view.
    if (gesture && gesture->view())
        setOpen(tagOf(gesture->view()), true);
}

void ConnectionListVC::SwipeRightCell(GestureRecognizer *gesture)
{
    if (gesture && gesture->view())
        setOpen(tagOf(gesture->view()), false);
}

void ConnectionListVC::DeleteCell(QAbstractButton *sender)
{
    const int row = tagOf(sender);
    if (!hasRow(row) || bool_select_cell)
        return;
    // The body is stored so a retry through UpdateTokenNotificationMethod resends it unchanged.
    str_sigle_connection_json = formBody(QStringLiteral("connection_id"), connectionIdAt(row));
    SingleConnectionDelete_HTTPConnaction(str_sigle_connection_json);
}

// --- Select mode ----------------------------------------------------------------------------

void ConnectionListVC::placeSelectAll(bool withDelete)
{
    // With Delete shown, Select All moves to x 225 to leave room for Delete at 300..370; without
    // it, it sits at x 285.
    btn_selectAll->setGeometry(kScreenWidth - (withDelete ? 150 : 90), 0, 80, 50);
}

void ConnectionListVC::updateSelectBar()
{
    lbl_selecte_all->setText(QString::asprintf("%d Selected", int(m_selection.count())));
}

void ConnectionListVC::AddToValuesToTempArray(QAbstractButton *sender)
{
    UpdateTable(tagOf(sender));
}

void ConnectionListVC::UpdateTable(int row)
{
    if (!hasRow(row))
        return;
    // When the last tick goes, select_all_id returns to 0 so the next Select All selects rather
    // than clears. The whole table reloads to redraw the ticks.
    m_selection.toggle(connectionIdAt(row));
    if (!m_selection.isEmpty()) {
        btn_delete->show();
        placeSelectAll(true);
    } else {
        select_all_id = 0;
        btn_delete->hide();
        btn_selectAll->setText(QStringLiteral("Select All"));
        placeSelectAll(false);
    }
    updateSelectBar();
    tbl_list->reloadData();
}

void ConnectionListVC::handleLongPress(GestureRecognizer *)
{
    // Each long press starts select mode fresh: earlier ticks and open rows are cleared, and the
    // bar is raised over the sub-header.
    bool_select_cell = true;
    m_selection.clear();
    m_selection.closeAll();
    select_all_id = 0;
    btn_selectAll->setText(QStringLiteral("Select All"));
    placeSelectAll(false);
    btn_delete->hide();
    updateSelectBar();
    view_select_all->show();
    view_select_all->raise();
    tbl_list->reloadData();
    DebugLog::log(QStringLiteral("double selected"));
}

void ConnectionListVC::Selecte_All_Click()
{
    // select_all_id alternates between 0 (next press selects) and 1 (next press clears).
    if (select_all_id == 0) {
        select_all_id = 1;
        btn_selectAll->setText(QStringLiteral("Unselect All"));
        // Every row on screen and no one else: people the search hides are unticked.
        QStringList shownIds;
        shownIds.reserve(m_shown.size());
        for (const int index : std::as_const(m_shown))
            shownIds.append(m_fetchedIds.at(index));
        m_selection.selectAll(shownIds);
        placeSelectAll(true);
        btn_delete->show();
    } else {
        select_all_id = 0;
        btn_delete->hide();
        btn_selectAll->setText(QStringLiteral("Select All"));
        m_selection.clear();
        placeSelectAll(false);
    }
    // Set on both branches, so pressing the button also keeps select mode on.
    bool_select_cell = true;
    updateSelectBar();
    tbl_list->reloadData();
}

// Does not reload; the caller redraws the table afterwards.
void ConnectionListVC::leaveSelectMode()
{
    view_select_all->hide();
    m_selection.clear();
    select_all_id = 0;
    bool_select_cell = false;
}

void ConnectionListVC::Select_ALL_POP_up_Close_Click()
{
    leaveSelectMode();
    tbl_list->reloadData();
}

void ConnectionListVC::Delete_With_Multiple_Click()
{
    // The ids go in tick order, and the body is stored so a retry can resend it.
    str_multi_connection_json = multipleDeleteBody(m_selection.ids());
    MultipleDeleteConnectionDelete_HTTPConnaction(str_multi_connection_json);
}

// --- Panels and search ------------------------------------------------------------------------

void ConnectionListVC::BackClick()
{
    popBack(this);
}

void ConnectionListVC::ChatClicK()
{
    pushScene<ChatVC>(this);
}

void ConnectionListVC::ClearLinkClick()
{
    view_hide_clear_contacts->show();
    view_hide_clear_contacts->raise();
}

void ConnectionListVC::CloseClearLinkClick()
{
    view_hide_clear_contacts->hide();
}

void ConnectionListVC::BluetoothOn_Off()
{
    view_hide_clear_contacts->hide();
    // The switch alone decides whether the list or the empty label shows.
    if (switch_controll->isOn()) {
        setButtonImage(btn_bluetooth, QStringLiteral("bluetooth_white"));
        tbl_list->show();
        view_empty_array->hide();
        tbl_list->reloadData();
    } else {
        setButtonImage(btn_bluetooth, QStringLiteral("bluetooth_grey"));
        tbl_list->hide();
        view_empty_array->show();
    }
}

void ConnectionListVC::Search_Or_Close()
{
    ChangeSearchViewStatus();
}

void ConnectionListVC::ChangeSearchViewStatus()
{
    search_or_close = !search_or_close;
    searchBar->showOpen(search_or_close);
    // An open bar moves the content 50 px lower and shortens the content, the list and the backing
    // by the same 50.
    const int top = search_or_close ? kListTop + kSearchHeight : kListTop;
    m_content->setGeometry(0, top, kScreenWidth, 667 - top);
    tbl_list->setGeometry(0, 0, kScreenWidth, 667 - top);
    view_delete_contacts->setGeometry(6, 6, kScreenWidth - 12, 667 - top - 12);
    // Over the select bar's lower edge.
    if (search_or_close)
        view_search->raise();
}

void ConnectionListVC::SearchText()
{
    // Runs on every text change, refiltering all fetched names before the table reloads.
    applySearch();
    tbl_list->reloadData();
}

void ConnectionListVC::ClearSearchText()
{
    // The rows stay filtered until the text changes again.
    searchBar->clearText();
}

// --- Requests --------------------------------------------------------------------------------

void ConnectionListVC::GetAllConnection_HTTPConnaction()
{
    // The worker lambda captures a copy of the maker, never this, so the worker touches nothing
    // else. The main thread only takes the finished load.
    BackendCall::get(view(), m_requests.list)
        .label(QStringLiteral("Request List :%@"))
        .retryTag(m_requests.listTag)
        .overlay(BackendCall::OverlayHide::AfterHandling)
        .prepareOffMainThread([make = rowsMaker()](BackendAnswer &answer) {
            // "data" that is no list counts as an empty list. The rows are made off the main
            // thread, and the parsed answer goes there too, its pages back to the system.
            answer.prepared = std::make_shared<ConnectionListLoad>(make(answer.takeData()));
            returnFreedMemory();
        })
        .onSuccess([this](BackendAnswer &answer) {
            std::shared_ptr<ConnectionListLoad> load;
            // Takes the prepared load when it has the expected type; otherwise an empty load is
            // made on the main thread from a null value.
            if (auto *made = std::any_cast<std::shared_ptr<ConnectionListLoad>>(&answer.prepared))
                load = std::move(*made);
            if (!load)
                load = std::make_shared<ConnectionListLoad>(rowsMaker()(QJsonValue()));
            const bool empty = load->count == 0;
            // A fetch shows every row it brought, whatever the search field still holds.
            setLoadedRows(std::move(*load));
            tbl_list->show();
            // An empty answer hides both the backing and the empty label and shows a short toast
            // instead.
            if (!empty) {
                view_delete_contacts->show();
            } else {
                view_delete_contacts->hide();
                view_empty_array->hide();
                Toast::show(view(), QStringLiteral("No connections available"), 0.1);
            }
            tbl_list->reloadData();
        })
        .onFailure([this](const BackendAnswer &) {
            view_delete_contacts->hide();
            tbl_list->show();
            view_empty_array->hide();
        })
        .start();
}

void ConnectionListVC::sendChange(const QString &path, const QString &body, const QString &tag, bool clear)
{
    // The clear flag picks the overlay mode and is passed on to changeSucceeded; only success is
    // handled here.
    BackendCall::post(view(), path, body)
        .label(QStringLiteral("All Clear Data :%@"))
        .retryTag(tag)
        .overlay(clear ? BackendCall::OverlayHide::BeforeHandling : BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this, clear](const BackendAnswer &) { changeSucceeded(clear); })
        .start();
}

void ConnectionListVC::SingleConnectionDelete_HTTPConnaction(const QString &body)
{
    sendChange(m_requests.deleteOne, body, m_requests.deleteOneTag, false);
}

void ConnectionListVC::MultipleDeleteConnectionDelete_HTTPConnaction(const QString &body)
{
    sendChange(m_requests.deleteMany, body, m_requests.deleteManyTag, false);
}

void ConnectionListVC::ClearAllPerSelection_HTTPConnaction(const QString &body)
{
    // The clear's path is the same literal on both screens; only its retry tag comes from the
    // screen.
    sendChange(QStringLiteral("cleanConnections"), body, m_requests.cleanTag, true);
}

void ConnectionListVC::UpdateTokenNotificationMethod(const Notification &notification)
{
    // The notification's object is turned into a tag string, and each known tag reruns its own
    // request with the body stored when it was first sent. Any other tag goes to the screen, and
    // its return value is not used here.
    const QString tag = describe(QJsonValue::fromVariant(notification.object));
    if (tag == m_requests.listTag)
        GetAllConnection_HTTPConnaction();
    else if (tag == m_requests.deleteOneTag)
        SingleConnectionDelete_HTTPConnaction(str_sigle_connection_json);
    else if (tag == m_requests.deleteManyTag)
        MultipleDeleteConnectionDelete_HTTPConnaction(str_multi_connection_json);
    else if (tag == m_requests.cleanTag)
        ClearAllPerSelection_HTTPConnaction(str_day_week_month_json);
    else
        retryOwnRequest(tag);
}
