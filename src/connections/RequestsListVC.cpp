/*
 * Runs the request-list screen. It builds its widgets by hand, fetches pending requests from
 * "connectionRequests", and lets the user tick rows and answer them all in one POST. The fetched
 * records live in StoreManager::Requests_list, and the table reads them directly. The selection in
 * temp_array names records only by row number, so both network paths clear it before that list is
 * replaced. Both calls parse the answer into records on a worker through prepareRequests and
 * install them on the main thread through fillRequests. A token-refresh notification carries a
 * retry tag, and that tag reruns whichever call it names.
 */
#include "connections/RequestsListVC.h"

#include "app/AppDelegate.h"
#include "connections/ConnectionListLoad.h"
#include "connections/RequestAnswer.h"
#include "connections/RequestRowLook.h"
#include "connections/RequestsListCell.h"
#include "connections/UpdateContactNumberToDevice.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/net/QmRemoveNull.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/foundation/Foundation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <utility>

using namespace platform;

namespace {
const QString kNoRequests = QStringLiteral("No conenctions available");
// Heights of the select bar above the table and the answer bar below it. layoutScreen and
// ChangeFrameForTable take both out of the table's height.
constexpr int kTopHeight = 40;
constexpr int kBottomHeight = 50;

// The record the selection entry names; nullptr when the entry names no row of the list.
RequestlistModel *recordOfEntry(const QString &entry)
{
    // A selection entry is a row number stored as decimal text. For example, "2" with three
    // records gives the third record, while "5" or "x" gives nullptr.
    bool isNumber = false;
    const int row = entry.toInt(&isNumber);
    const auto &records = StoreManager::shared()->Requests_list;
    if (!isNumber || row < 0 || row >= records.size())
        return nullptr;
    return records.at(row).get();
}
} // namespace

RequestsListVC::~RequestsListVC()
{
    // The table keeps raw pointers to this controller. Clearing them means it holds none once the
    // controller is gone. The check covers a view that was never loaded.
    if (isViewLoaded() && tbl_list) {
        tbl_list->setDataSource(nullptr);
        tbl_list->setDelegate(nullptr);
    }
}

void RequestsListVC::loadView()
{
    ViewController::loadView();
    QWidget *root = view();
    QPushButton *back = nullptr;
    view_header = ScreenChrome::makeHeader(root, QStringLiteral("Request Links"), &back);
    connect(back, &QPushButton::clicked, this, [this, back] { BackClick(back); });

    view_back = new QWidget(root);
    view_back->setObjectName(QStringLiteral("view_back"));

    view_top = new QWidget(view_back);
    view_top->setObjectName(QStringLiteral("view_top"));
    lbl_selected = ScreenChrome::makeLabel(view_top, QStringLiteral("lbl_selected"), 13, true);
    btn_select = new QPushButton(QStringLiteral("Select All"), view_top);
    btn_select->setObjectName(QStringLiteral("btn_select"));
    btn_select->setFlat(true);
    btn_select->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(ScreenChrome::kAccent)));
    connect(btn_select, &QPushButton::clicked, this, [this] { SelectAllClick(btn_select); });
    auto *topLayout = new QHBoxLayout(view_top);
    topLayout->setContentsMargins(16, 0, 8, 0);
    topLayout->addWidget(lbl_selected, 1);
    topLayout->addWidget(btn_select);

    tbl_list = new TableView(view_back);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    tbl_list->setFrameShape(QFrame::NoFrame);

    view_bottom = new QWidget(view_back);
    view_bottom->setObjectName(QStringLiteral("view_bottom"));
    using namespace RequestRowLook;
    btn_accept = makeAnswerButton(QStringLiteral("Accept"), kAcceptGreen, QStringLiteral("btn_accept"), view_bottom);
    btn_reject = makeAnswerButton(QStringLiteral("Delete"), kRejectRed, QStringLiteral("btn_reject"), view_bottom);
    btn_send = makeAnswerButton(QStringLiteral("Accept && Send"), kSendText, QStringLiteral("btn_send"), view_bottom);
    auto *bottomLayout = new QHBoxLayout(view_bottom);
    bottomLayout->setContentsMargins(10, 8, 10, 8);
    bottomLayout->setSpacing(8);
    // Tags 0, 1 and 2 go to Accept, Delete and Accept & Send, in that order. Each tag becomes the
    // action number in SubmitClickedIndex and the endpoint choice in
    // AcceptRejectSend_HTTPConnaction, so reordering this list changes which request each button
    // sends.
    int tag = 0;
    for (QPushButton *button : {btn_accept, btn_reject, btn_send}) {
        setTag(button, tag++);
        // The whole height of the bar, not the button's own small height: an easy target.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        bottomLayout->addWidget(button, 1);
        addTarget(button, this, [this](QAbstractButton *pressed) { AcceptRejectSendClick(pressed); });
    }
    // Geometry is set by hand rather than by a layout on root, so a resize of the root has to be
    // caught here to lay the screen out again.
    root->installEventFilter(this);
    layoutScreen();
}

bool RequestsListVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize)
        layoutScreen();
    return ViewController::eventFilter(watched, event);
}

void RequestsListVC::layoutScreen()
{
    QWidget *root = view();
    const int width = root->width();
    view_header->setGeometry(0, 0, width, ScreenChrome::kHeaderHeight);
    // The content area fills everything under the header. The top bar is pinned to its top and the
    // bottom bar to its bottom.
    view_back->setGeometry(0, ScreenChrome::kHeaderHeight, width, root->height() - ScreenChrome::kHeaderHeight);
    view_top->setGeometry(0, 0, width, kTopHeight);
    // For example, with a 700-pixel content area the bottom bar starts at y 650.
    // ChangeFrameForTable then gives the table y 40 and a height of 610.
    view_bottom->setGeometry(0, view_back->height() - kBottomHeight, width, kBottomHeight);
    ChangeFrameForTable();
}

void RequestsListVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    ClickedIndex = 0;
    str_request_id = QStringLiteral("");
    appDel = AppDelegate::shared();
    NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const Notification &notification) { UpdateTokenNotificationMethod(notification); });
    temp_array.clear();
    // The table must have its data source before the fetch starts. Its success handler reloads the
    // table.
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);
    // The fetch only starts here, and its answer arrives later. Until then the reload below shows
    // whatever Requests_list already holds.
    GetAllRequests_HTTPConnaction();
    InitialSetup();
    tbl_list->reloadData();
}

void RequestsListVC::InitialSetup()
{
    resetSelection();
    options_selected = true;
    ChangeFrameForTable();
    view_header = assignShdowOpacity(1, QSizeF(0, 1), Qt::lightGray, 2, 0, Qt::transparent, 0, view_header);
    RequestRowLook::outlineAnswerButtons(btn_accept, btn_reject, btn_send);
}

void RequestsListVC::ChangeFrameForTable()
{
    view_top->setHidden(false);
    view_bottom->setHidden(false);
    // The table fills the content area between the two bars: its height is the area's height minus
    // 40 plus 50.
    tbl_list->setGeometry(0, kTopHeight, view_back->width(), view_back->rect().height() - (kTopHeight + kBottomHeight));
}

void RequestsListVC::showList(bool shown)
{
    // Hiding all three together leaves only the header when there is nothing to answer.
    tbl_list->setHidden(!shown);
    view_top->setHidden(!shown);
    view_bottom->setHidden(!shown);
}

void RequestsListVC::resetSelection()
{
    temp_array.clear();
    all_select = false;
    btn_select->setText(QStringLiteral("Select All"));
    updateSelectionLabel();
}

void RequestsListVC::updateSelectionLabel()
{
    // For example, three ticked rows read "3 Selected".
    lbl_selected->setText(QString::asprintf("%d Selected", int(temp_array.size())));
}

namespace {
using RequestRecords = QList<std::shared_ptr<RequestlistModel>>;

void keepRequests(RequestRecords &&records)
{
    StoreManager *store = StoreManager::shared();
    // requests_model is taken from the new records before they are moved into the store. It is the
    // last record, or nullptr for an empty list.
    store->requests_model = records.isEmpty() ? nullptr : records.last();
    // The records of the previous list go on a worker: a hundred thousand take a while to free.
    std::any previous = std::exchange(store->Requests_list, std::move(records));
    letGoOffMainThread(std::move(previous));
}
} // namespace

void RequestsListVC::fillRequests(const QJsonValue &data)
{
    // A "data" that is not a list holds no requests; rows without a usable id are none either.
    keepRequests(RequestlistModel::listFromAnswerData(QJsonValue(data)));
}

void RequestsListVC::prepareRequests(BackendAnswer &answer)
{
    // This runs on a worker, so it touches only the answer. The parsed list waits in
    // answer.prepared until fillRequests picks it up on the main thread.
    answer.prepared = RequestlistModel::listFromAnswerData(answer.takeData());
}

void RequestsListVC::fillRequests(BackendAnswer &answer)
{
    // If the worker step did not leave a record list in prepared, the rows are parsed here on the
    // main thread from answer.data instead.
    if (auto *made = std::any_cast<RequestRecords>(&answer.prepared))
        keepRequests(std::move(*made));
    else
        fillRequests(answer.data);
}

void RequestsListVC::GetAllRequests_HTTPConnaction()
{
    // The rows a selection named are about to be replaced.
    resetSelection();
    // The overlay stays up while the list refreshes. RetryTags::RequestList is the tag that
    // UpdateTokenNotificationMethod matches to run this fetch again.
    BackendCall::get(view(), QStringLiteral("connectionRequests"))
        .label(QStringLiteral("Request List :%@"))
        .retryTag(RetryTags::RequestList)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .prepareOffMainThread(&RequestsListVC::prepareRequests)
        .onSuccess([this](BackendAnswer &answer) {
            fillRequests(answer);
            // An empty answer hides the table and both bars and shows a brief toast instead.
            if (!StoreManager::shared()->Requests_list.isEmpty()) {
                showList(true);
                tbl_list->reloadData();
            } else {
                showList(false);
                Toast::show(view(), kNoRequests, 0.1);
            }
        })
        .onFailure([this](const BackendAnswer &) { showList(false); })
        .start();
}

void RequestsListVC::CheckRequest(QAbstractButton *sender)
{
    // The check button's tag is read as its row. A stale tag outside the current list is ignored.
    const int row = tagOf(sender);
    const int count = int(StoreManager::shared()->Requests_list.size());
    if (row < 0 || row >= count)
        return;
    const QString entry = QString::number(row);
    // Ticking toggles the row's entry, so the list never holds the same row twice and its size
    // counts the ticked rows.
    if (temp_array.contains(entry))
        temp_array.removeAll(entry);
    else
        temp_array.append(entry);
    tbl_list->reloadData();
    // For example, with three rows, ticking one gives size 1, which is not 3, so the button reads
    // "Select All". Ticking all three switches it to "Unselect All".
    if (temp_array.size() != count) {
        all_select = false;
        btn_select->setText(QStringLiteral("Select All"));
        options_selected = true;
        ChangeFrameForTable();
    } else {
        all_select = true;
        btn_select->setText(QStringLiteral("Unselect All"));
    }
    updateSelectionLabel();
}

void RequestsListVC::SelectAllClick(QObject *)
{
    // The button toggles. Selecting all rebuilds the entries "0" through "n-1" from scratch rather
    // than adding to the current ticks.
    if (all_select) {
        all_select = false;
        btn_select->setText(QStringLiteral("Select All"));
        temp_array.clear();
    } else {
        all_select = true;
        btn_select->setText(QStringLiteral("Unselect All"));
        temp_array.clear();
        for (int row = 0; row < StoreManager::shared()->Requests_list.size(); ++row)
            temp_array.append(QString::number(row));
    }
    updateSelectionLabel();
    tbl_list->reloadData();
}

void RequestsListVC::AcceptRejectSendClick(QAbstractButton *sender)
{
    // The tag of the pressed bar button (0, 1 or 2) is kept in ClickedIndex so that a
    // token-refresh retry can resubmit the same action.
    ClickedIndex = tagOf(sender);
    SubmitClickedIndex(ClickedIndex);
}

void RequestsListVC::SubmitClickedIndex(int action)
{
    // With nothing ticked no request is sent, and only a toast asks for a selection.
    if (temp_array.isEmpty()) {
        Toast::show(view(), QStringLiteral("Please select requests"), 0, 1.0);
        return;
    }
    QJsonArray ids;
    // Entries that no longer name a row are skipped, so ids can hold fewer items than temp_array.
    for (const QString &entry : std::as_const(temp_array)) {
        if (const RequestlistModel *record = recordOfEntry(entry))
            ids.append(record->req_id);
    }
    // Delete (action 1) sends its ids under "ids"; accept and accept-and-send use "request_ids".
    const QJsonObject dictionary{{action == 1 ? QStringLiteral("ids") : QStringLiteral("request_ids"), ids}};
    const QString json = StoreManager::shared()->gettingJSONString_withDictionary(dictionary);
    // The JSON text is form-encoded as the single "data" field. The action number goes along as
    // text and picks the endpoint.
    AcceptRejectSend_HTTPConnaction(QStringLiteral("data=%1").arg(FormBody::encode(json)), QString::number(action));
}

void RequestsListVC::AcceptRejectSend_HTTPConnaction(const QString &body, const QString &submitType)
{
    // Action "0" is acceptRequests, "1" is deleteRequests, and anything else, in practice "2", is
    // acceptAndSendMultipleRequests.
    const QString endpoint = submitType == QLatin1String("0")   ? QStringLiteral("acceptRequests")
                             : submitType == QLatin1String("1") ? QStringLiteral("deleteRequests")
                                                                : QStringLiteral("acceptAndSendMultipleRequests");
    BackendCall::post(view(), endpoint, body)
        .label(QStringLiteral("Request Submit :%@"))
        .retryTag(RetryTags::SubmitRequestList)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .prepareOffMainThread(&RequestsListVC::prepareRequests)
        .onSuccess([this, submitType](BackendAnswer &answer) {
            // The selection as it was sent names the records answered.
            QList<QJsonObject> answered;
            QSet<QString> answeredIds;
            // The answered records must be read from the selection before fillRequests replaces
            // Requests_list. After that the same row numbers would name the new records.
            answered.reserve(temp_array.size());
            for (const QString &entry : std::as_const(temp_array)) {
                if (const RequestlistModel *record = recordOfEntry(entry)) {
                    answered.append(record->request_dict);
                    answeredIds.insert(record->req_id);
                }
            }
            // Only a plain accept saves the answered people to the device.
            if (submitType == QLatin1String("0"))
                ::UpdateContactNumberToDevice(answered, this);
            // Answered here, they are answered for the overlay too: its rows carry the same id as
            // "request_id". A record without an id and an overlay row without one both read
            // "(null)", and name no request.
            answeredIds.remove(describe(QJsonValue(QJsonValue::Undefined)));
            // Every overlay row whose request id was answered here leaves the shared global list,
            // so the incoming-request overlay does not offer it again.
            StoreManager::shared()->global_requests_list.removeIf([&answeredIds](const QJsonObject &row) {
                return answeredIds.contains(RequestAnswer::requestIdOf(row));
            });
            // The selection is cleared before the new records arrive, because its row numbers
            // refer to the list being replaced.
            resetSelection();
            fillRequests(answer);
            if (!StoreManager::shared()->Requests_list.isEmpty()) {
                tbl_list->setHidden(false);
                tbl_list->reloadData();
            } else {
                showList(false);
                Toast::show(view(), kNoRequests, 0.1);
            }
            Toast::show(view(), answer.message, 0.1);
        })
        .onFailure([this](const BackendAnswer &answer) {
            // When the access token has expired, the list stays up and the selection is kept. The
            // SubmitRequestList retry then resends the same selection.
            if (!answer.isAccessTokenExpired())
                showList(false);
        })
        .start();
}

void RequestsListVC::UpdateContactNumberToDevice(const QJsonObject &dict)
{
    ::UpdateContactNumberToDevice(dict, this);
}

void RequestsListVC::UpdateTokenNotificationMethod(const Notification &notification)
{
    // The notification's object carries the retry tag of the call that failed. Tags other than the
    // two below are ignored.
    const QString tag = notification.object.toString();
    if (tag == RetryTags::RequestList)
        GetAllRequests_HTTPConnaction();
    else if (tag == RetryTags::SubmitRequestList)
        SubmitClickedIndex(ClickedIndex);
}

void RequestsListVC::BackClick(QObject *)
{
    popBack(this);
}

int RequestsListVC::numberOfRowsInSection(TableView *, int)
{
    // The section argument is ignored: the table has a single section holding every record.
    return int(StoreManager::shared()->Requests_list.size());
}

TableViewCell *RequestsListVC::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const auto &records = StoreManager::shared()->Requests_list;
    // A row shows as ticked when the selection holds its row number as text.
    RequestsListCell *cell = RequestsListCell::dequeueFilled(tableView, *records.at(indexPath.row), indexPath.row,
                                                             temp_array.contains(QString::number(indexPath.row)));
    addTarget(cell->btn_check, this, [this](QAbstractButton *button) { CheckRequest(button); });
    return cell;
}

double RequestsListVC::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return RequestsListCell::kRowHeight;
}

// Tapping a row does nothing. Rows are ticked only through their check button.
void RequestsListVC::didSelectRowAtIndexPath(TableView *, const IndexPath &) {}
