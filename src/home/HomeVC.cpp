// The home screen's set-up, the discoverable switch, the channel's nearby list, the rows, the
// search and the selection.
#include "home/HomeVC.h"

#include "app/AppDelegate.h"
#include "core/net/ImageURL.h"
#include "core/net/QmRemoveNull.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/text/SearchFold.h"
#include "core/ui/NamedImage.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/SearchBar.h"
#include "core/ui/ViewShadowBorder.h"
#include "home/NearbyMerge.h"
#include "home/NewHomeCell.h"
#include "home/SliderVC.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform;

namespace {

// The channel message a notification carries. The live channel puts a message's lists and objects
// in as they are, so a list of thousands of people is taken over, not converted value by value.
QJsonObject channelMessageOf(const QVariantMap &userInfo)
{
    QJsonObject message;
    for (auto it = userInfo.cbegin(); it != userInfo.cend(); ++it)
        message.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return message;
}

constexpr double kRowHeight = 110.0;
const QString kUserDetails = QStringLiteral("userDetails");

// A text of a scrubbed person: "" for a missing or null value, else its "%@" text.
QString textOf(const QJsonObject &person, const char *key)
{
    // A missing key and a JSON null both give an empty text, so the callers' isEmpty checks cover
    // both cases.
    const QJsonValue value = person.value(QLatin1String(key));
    return value.isUndefined() || value.isNull() ? QString() : describe(value);
}

int flagOf(const QJsonObject &person, const char *key)
{
    // The value goes through integerValue and is narrowed to int, and the rows and the selection
    // compare these flags with small numbers such as 0, 1 and 2.
    return int(integerValue(person.value(QLatin1String(key))));
}

QJsonObject scrubbed(const QJsonObject &person)
{
    return QmRemoveNull::sharedInstance().filterNullsDictionary(person, true);
}

} // namespace

HomeVC::HomeVC()
{
    m_shareAnswerWait.setSingleShot(true);
    // The wait fires only once per start, and on timeout it reports the awaited share answers as
    // missing.
    connect(&m_shareAnswerWait, &QTimer::timeout, this, [this] { shareAnswersMissing(); });
}

HomeVC::~HomeVC()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // These four named observations are removed before the screen goes, so the center keeps no
    // callbacks for them into a released object.
    for (const QString &name : {QStringLiteral("GeoUpdateLocation"), QStringLiteral("NotificationData"),
                                QStringLiteral("TokenExpired"), QStringLiteral("UpdateToken")})
        center.removeObserver(this, name);
    if (tbl_list) {
        // The table is unhooked so it does not ask a destroyed screen for rows or cells.
        tbl_list->setDataSource(nullptr);
        tbl_list->setDelegate(nullptr);
    }
    // The menu goes with the screen that made it, so no menu of a released home screen stays in
    // the window for the delegate's toggle to find.
    if (sliderVC)
        sliderVC->delegate = nullptr;
    delete sliderVC;
}

void HomeVC::viewDidLoad()
{
    // 1.
    defaults = &UserDefaults::standard();
    default_variation_id = 3;
    view_default_profile->hide();
    default_profile_id = 0;
    Str_selected_user_id = QStringLiteral("");
    share_type_change = false;
    business_id = 0;
    friendly_id = 0;
    lbl_toast_message->hide();
    appDel = AppDelegate::shared();

    // 2. The side menu, parked off screen to the left in the window.
    sliderVC = qobject_cast<SliderVC *>(instantiateScene<SliderVC>());
    // If the scene is not a SliderVC, there is no menu, and every menu step below is skipped.
    if (sliderVC) {
        sliderVC->setParent(this);
        const QRect screen = Window::mainScreenBounds();
        // The menu is exactly one screen wide and sits just past the left edge. For example, on a
        // 390 wide screen x is -392, so its right edge is 2 pixels off screen until the toggle
        // moves it in.
        sliderVC->view()->setGeometry(-2 - screen.width(), 0, screen.width(), screen.height());
        setTag(sliderVC->view(), SliderVC::kViewTag);
        sliderVC->delegate = this;
        if (appDel && appDel->window())
            appDel->window()->addSubview(sliderVC->view());
        // It is shown by the delegate's toggle, not by a container: let it start observing now.
        sliderVC->beginAppearance(false);
        sliderVC->endAppearance(false);
    }

    // 3.
    addTarget(btn_menu, this, [this](QAbstractButton *) {
        if (appDel)
            appDel->menuButton();
    });

    // 4.
    temp_array.clear();
    array_update_list.clear();
    array_total_list.clear();

    // 5.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("GeoUpdateLocation"), [this](const Notification &) { locationNotification(); });
    center.addObserver(this, TokenNotifications::TokenExpired, [this](const Notification &) { TokenExpiredLogin(); });
    center.addObserver(this, TokenNotifications::UpdateToken, [this](const Notification &notification) {
        UpdateTokenNotificationMethod(notification.object.toString());
    });
    // A channel that closed for good turns the switch off, so it never reads "on" without one.
    center.addObserver(this, AppDelegate::kLiveChannelEnded, [this](const Notification &) {
        // The switch is set off before BluetoothOn_Off runs, so that method takes its off branch.
        // It stops the socket, reports any awaited share answers and hides the list. A switch that
        // is already off needs none of this.
        if (!switch_controll->isOn())
            return;
        switch_controll->setOn(false);
        BluetoothOn_Off();
        Toast::show(view(), QStringLiteral("You are no longer discoverable: the connection to the server closed."), 0.1);
    });

    // 6.
    if (appDel)
        appDel->stopSocket();

    // 7.
    auto *swipe = new SwipeGestureRecognizer;
    // A rightward swipe anywhere on the view opens the menu through SwipeLeft.
    swipe->setDirection(SwipeGestureRecognizer::Direction::Right);
    swipe->addTarget(this, [this](GestureRecognizer *gesture) { SwipeLeft(gesture); });
    addGestureRecognizer(view(), swipe);

    // The cell factory is registered before the table gets its data source, so the dequeue in
    // cellForRowAtIndexPath can build a NewHomeCell under that identifier.
    tbl_list->registerNib(NewHomeCell::kIdentifier, [] { return new NewHomeCell; });
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);

    // 8.
    InitialSetUp();
}

void HomeVC::InitialSetUp()
{
    // 1.
    btn_share_now->hide();
    btn_share->setEnabled(true);
    view_popup_hide->hide();

    // 2.
    setButtonImage(btn_bluetooth, QStringLiteral("bluetooth_grey"));
    // The screen starts undiscoverable, with the grey icon, the switch off and the empty view in
    // place of the list.
    switch_controll->setOn(false);
    tbl_list->hide();
    view_empty_array->show();

    // 3.
    assignShdowOpacity(1.0, QSizeF(0, 1), Qt::lightGray, 2.0, 0, Qt::transparent, 0, view_header);
    assignShdowOpacity(1.0, QSizeF(1, 1), Qt::lightGray, 1.0, 0, Qt::transparent, 0, view_sub_header);

    // 4.
    btn_clear->hide();
    // Search starts closed, and layoutList fits the list to the closed bar.
    search_or_close = false;
    searchBar->showOpen(false);
    layoutList();
}

void HomeVC::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    // Observed once, whatever the number of appearances: each message is handled once.
    if (!m_observingChannel) {
        // The flag keeps repeated appearances from adding a second observer, which would handle
        // each channel message twice.
        m_observingChannel = true;
        NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("NotificationData"),
            [this](const Notification &notification) { receivedSocketData(channelMessageOf(notification.userInfo)); });
    }
    // Only a stored user record refreshes the store's user details on each appearance.
    if (defaults->hasObjectForKey(kUserDetails))
        UpdateUserDetailsOnLogin(defaults->dictionaryForKey(kUserDetails));
}

void HomeVC::UpdateUserDetailsOnLogin(const QJsonObject &record)
{
    StoreManager *store = StoreManager::shared();
    // A photo path from the record wins and is turned into a URL. Without one, the URL kept in the
    // defaults is used, else an empty text. For example, an empty personal_image and an empty
    // UserPersonalImage give "".
    const auto photoURL = [&](const char *recordKey, const QString &defaultsKey) {
        const QString path = textOf(record, recordKey);
        if (!path.isEmpty())
            return imageURLFromBackendValue(path);
        const QString kept = defaults->stringForKey(defaultsKey);
        return kept.isEmpty() ? QStringLiteral("") : kept;
    };
    store->global_personal_image = photoURL("personal_image", QStringLiteral("UserPersonalImage"));
    store->global_business_image = photoURL("business_image", QStringLiteral("UserBusinessImage"));
    store->str_user_id = describe(record.value(QLatin1String("customer_id")));
    default_profile_id = flagOf(record, "default_profile");
    store->set_default_profile = default_profile_id;
    store->restoreTokensFromSecureStore();
    // Any nonzero is_password_set counts as a password being set.
    store->setPassword_Yes_No = flagOf(record, "is_password_set") != 0;
}

// --- The discoverable switch ---------------------------------------------------------------

void HomeVC::BluetoothOn_Off()
{
    // The switch's current state picks the branch. Turning on clears the nearby list, the shown
    // rows and the selection, so no one from an earlier channel remains, and only then connects.
    if (switch_controll->isOn()) {
        btn_share_now->hide();
        temp_array.clear();
        array_total_list.clear();
        array_update_list.clear();
        // A new channel: nothing sent on an earlier one is answered any more.
        m_shareAnswers.clear();
        endShareWait();
        if (appDel)
            appDel->connectWebSocket();
        setButtonImage(btn_bluetooth, QStringLiteral("bluetooth_white"));
        switch_controll->setOn(true);
        tbl_list->show();
        tbl_list->reloadData();
        view_empty_array->hide();
    } else {
        lbl_toast_message->hide();
        if (appDel)
            appDel->stopSocket();
        // The answers still awaited cannot come on a closed channel.
        if (m_shareAnswers.waiting())
            shareAnswersMissing();
        m_shareAnswers.clear();
        setButtonImage(btn_bluetooth, QStringLiteral("bluetooth_grey"));
        switch_controll->setOn(false);
        tbl_list->hide();
        view_empty_array->show();
    }
}

// --- Channel messages ----------------------------------------------------------------------

void HomeVC::receivedSocketData(const QJsonObject &message)
{
    // A message with any other key is ignored, and a "response" that is not an object reads as an
    // empty object.
    const QString key = message.value(QLatin1String("key")).toString();
    const QJsonObject response = message.value(QLatin1String("response")).toObject();
    if (key == QLatin1String("near_by_customer"))
        nearByCustomer(response);
    else if (key == QLatin1String("connection_request"))
        connectionRequest(response);
}

void HomeVC::nearByCustomer(const QJsonObject &response)
{
    const QJsonValue customerInfo = response.value(QLatin1String("customer_info"));
    // A message without a customer_info list changes nothing, not even the default profile.
    if (!customerInfo.isArray())
        return;
    default_profile_id = flagOf(response, "default_profile");
    StoreManager::shared()->set_default_profile = default_profile_id;

    QList<QJsonObject> received;
    const QJsonArray people = customerInfo.toArray();
    received.reserve(people.size());
    for (const QJsonValue &person : people)
        received.append(person.toObject());
    // temp_array is the full nearby list that the search reads, while array_total_list is what the
    // rows show.
    NearbyMerge::merge(temp_array, received);

    if (!temp_array.isEmpty()) {
        lbl_toast_message->hide();
        tbl_list->show();
    } else {
        // With no one nearby, the server's "message" text is shown above the list instead.
        lbl_toast_message->setText(textOf(response, "message"));
        lbl_toast_message->show();
        lbl_toast_message->raise();
    }
    // An open search filters the fresh list. The rows are redrawn with their data at once, so the
    // row a person ticks or taps is always the person shown.
    array_total_list = search_or_close ? searchResult() : temp_array;
    tbl_list->reloadData();
}

// --- Rows ----------------------------------------------------------------------------------

int HomeVC::numberOfRowsInSection(TableView *, int)
{
    return int(array_total_list.size());
}

double HomeVC::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

TableViewCell *HomeVC::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell = static_cast<NewHomeCell *>(tableView->dequeueReusableCellWithIdentifier(NewHomeCell::kIdentifier));
    cell->btn_add->show();
    // The buttons carry their row number, which SelectContactToShare reads back with tagOf. The
    // tags are set before the bounds check, so a reused cell does not keep another row's tag.
    setTag(cell->btn_add, indexPath.row);
    setTag(cell->btn_business, indexPath.row);
    setTag(cell->btn_friendly, indexPath.row);
    if (array_total_list.isEmpty() || indexPath.row >= array_total_list.size())
        return cell;
    fillRow(cell, indexPath.row);
    return cell;
}

void HomeVC::fillRow(NewHomeCell *cell, int row)
{
    const QJsonObject &stored = array_total_list.at(row);
    // The tick is matched by id, not by position, so it follows its person when a merge or search
    // reorders the rows.
    const QString id = NearbyMerge::idOf(stored);
    const bool selected = std::any_of(array_update_list.cbegin(), array_update_list.cend(),
                                      [&](const QJsonObject &entry) { return NearbyMerge::idOf(entry) == id; });
    // Texts and flags are read from a scrubbed copy, while ids and the selection use the stored
    // object.
    const QJsonObject person = scrubbed(stored);

    // Texts and photo by the cards the person lets the user see.
    const int shareType = flagOf(person, "share_type");
    // Share type 2 shows the business name, falling back to the full name, with the designation.
    // Type 0 with default profile 2 also counts as business, but without the fallback. Any other
    // case, such as type 0 with default profile 1, shows the full name and nickname.
    bool business = shareType == 2;
    QString title, subtitle;
    if (shareType == 2) {
        title = textOf(person, "professional_name");
        if (title.isEmpty())
            title = textOf(person, "full_name");
        subtitle = textOf(person, "designation");
    } else if (shareType == 0 && flagOf(person, "default_profile") == 2) {
        business = true;
        title = textOf(person, "professional_name");
        subtitle = textOf(person, "designation");
    } else {
        title = textOf(person, "full_name");
        subtitle = textOf(person, "nick_name");
    }
    cell->lbl_title->setText(title);
    cell->lbl_sub_title->setText(subtitle);
    const QString photo = textOf(person, business ? "business_image" : "personal_image");
    if (photo.isEmpty())
        setImageViewImage(cell->img_icon, QStringLiteral("dummy_face.png"));
    else
        setImageViewURL(cell->img_icon, imageURLFromBackendValue(photo), QStringLiteral("dummy_face.png"));

    // The select button.
    const int connectionType = flagOf(person, "connection_type");
    // A connected or pending person gets a fixed image and the select action is removed from the
    // reused button. Everyone else gets the select action and a green or grey tick by selection.
    if (connectionType != 0) {
        removeTarget(cell->btn_add, this);
        setButtonImage(cell->btn_add, QStringLiteral("connected_ppl"));
    } else if (flagOf(person, "request_pending") == 1) {
        removeTarget(cell->btn_add, this);
        setButtonImage(cell->btn_add, QStringLiteral("request_pending"));
    } else {
        addTarget(cell->btn_add, this, [this](QAbstractButton *sender) { SelectContactToShare(sender); });
        setButtonImage(cell->btn_add, selected ? QStringLiteral("tick_green") : QStringLiteral("untick_grey"));
    }

    // The badges of the cards the user shared, each keeping its own y and size.
    const auto placeAt = [](QWidget *badge, double x) { badge->move(int(x), badge->y()); };
    // Connection type 1 shows only the friendly badge and type 2 only the business badge, each at
    // kBadgeX. Any other nonzero type, such as 3, shows both, with the business badge placed
    // kBadgeGap after the friendly badge's right edge. Type 0 shows none and hides the label.
    cell->lbl_i_shared->setVisible(connectionType != 0);
    cell->btn_friendly->setVisible(connectionType != 0 && connectionType != 2);
    cell->btn_business->setVisible(connectionType != 0 && connectionType != 1);
    if (connectionType == 1) {
        placeAt(cell->btn_friendly, NewHomeCell::kBadgeX);
    } else if (connectionType == 2) {
        placeAt(cell->btn_business, NewHomeCell::kBadgeX);
    } else if (connectionType != 0) {
        placeAt(cell->btn_friendly, NewHomeCell::kBadgeX);
        placeAt(cell->btn_business, cell->btn_friendly->x() + cell->btn_friendly->width() + NewHomeCell::kBadgeGap);
    }
}

void HomeVC::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // A tap outside the current rows, which can happen after the list shrinks, is ignored.
    if (indexPath.row < 0 || indexPath.row >= array_total_list.size())
        return;
    const QJsonObject person = scrubbed(array_total_list.at(indexPath.row));
    const int shareType = flagOf(person, "share_type");
    // A person who has not shared a card opens nothing, and only a toast naming them is shown.
    if (flagOf(person, "is_shared") != 1) {
        share_type_change = false;
        Toast::show(view(), QStringLiteral("%1 has to share the contact to view profile").arg(describe(person.value(QLatin1String("full_name")))), 1.0);
        return;
    }
    const QString id = describe(person.value(QLatin1String("id")));
    // Share type 2 pushes the business card and type 1 the friendly card. Both get "home" as
    // str_type and the person's id as str_share before they show.
    if (shareType == 2 || shareType == 1) {
        share_type_change = false;
        const auto showCard = [&id](ViewController &card) {
            card.setProperty("str_type", QStringLiteral("home"));
            card.setProperty("str_share", id);
        };
        if (shareType == 2)
            pushScene<BusinessCardVC>(this, showCard);
        else
            pushScene<FriendlyCardVC>(this, showCard);
        return;
    }
    // Any other share type records the person's id, sets share_type_change and a business_id of
    // -1, then opens the popup.
    Str_selected_user_id = id;
    share_type_change = true;
    business_id = -1;
    OpenPopUp();
}

// --- Selection -----------------------------------------------------------------------------

void HomeVC::SelectContactToShare(QAbstractButton *sender)
{
    const int row = tagOf(sender);
    if (row < 0 || row >= array_total_list.size())
        return;
    const QJsonObject &stored = array_total_list.at(row);
    const QJsonObject person = scrubbed(stored);
    // Only a person with both connection_type and request_pending at 0 can be ticked.
    if (flagOf(person, "connection_type") != 0 || flagOf(person, "request_pending") != 0)
        return;
    const QString id = NearbyMerge::idOf(stored);
    const auto sameId = [&](const QJsonObject &entry) { return NearbyMerge::idOf(entry) == id; };
    // The tick toggles by id. Adding keeps the stored, unscrubbed object, and removal drops every
    // entry with that id.
    if (std::any_of(array_update_list.cbegin(), array_update_list.cend(), sameId))
        array_update_list.removeIf(sameId);
    else
        array_update_list.append(stored);
    // Share Now shows only while at least one person is ticked.
    btn_share_now->setVisible(!array_update_list.isEmpty());
    tbl_list->reloadData();
}

// --- Search --------------------------------------------------------------------------------

void HomeVC::Search_Or_Close()
{
    // The ticks and the Share button go with the selection.
    array_update_list.clear();
    btn_share_now->hide();
    ChangeSearchViewStatus();
    tbl_list->reloadData();
}

void HomeVC::ChangeSearchViewStatus()
{
    // Each call flips search between open and closed, and layoutList refits the list to the bar's
    // new state.
    search_or_close = !search_or_close;
    searchBar->showOpen(search_or_close);
    layoutList();
}

void HomeVC::SearchText()
{
    UpdateSeatchResult();
}

void HomeVC::UpdateSeatchResult()
{
    // The shown rows are rebuilt from the full nearby list with the current text, not narrowed
    // from the previous result.
    array_total_list = searchResult();
    tbl_list->reloadData();
}

// The search reads the live nearby list, so people who arrive while it is open are found too.
QList<QJsonObject> HomeVC::searchResult() const
{
    const QString text = txt_search->text();
    // An empty text shows everyone nearby.
    if (text.isEmpty())
        return temp_array;
    // Both the text and each name are folded the same way before a substring test. A person whose
    // full_name is missing or not a string is never found by a non-empty text.
    const QString wanted = SearchFold::folded(text);
    QList<QJsonObject> found;
    for (const QJsonObject &person : temp_array) {
        const QJsonValue name = person.value(QLatin1String("full_name"));
        if (name.isString() && SearchFold::folded(name.toString()).contains(wanted))
            found.append(person);
    }
    return found;
}

void HomeVC::ClearSearchText()
{
    searchBar->clearText();
}

// --- Location and menu ---------------------------------------------------------------------

void HomeVC::locationNotification()
{
    // Location updates are handed to the app delegate, and nothing happens without one.
    if (appDel)
        appDel->locationNotification();
}

void HomeVC::SwipeLeft(GestureRecognizer *gesture)
{
    Q_UNUSED(gesture)
    if (appDel)
        appDel->menuButton();
}
