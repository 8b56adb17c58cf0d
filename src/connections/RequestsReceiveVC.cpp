/*
 * Shows incoming requests as a dimmed overlay whose rows are a copy of StoreManager's
 * global_requests_list. The copy is refreshed each time the view appears and on every
 * "UpdateNewRequests" notification. The view is added to and taken from the window directly, so
 * the parent-change event filter stands in for the usual appearance calls, and that is what runs
 * viewWillAppear. Each row's three buttons lead into answerRequest with the type "1", "2" or "3".
 * An answered request leaves only this copy, and answering the last row removes the overlay.
 */
#include "connections/RequestsReceiveVC.h"

#include "app/AppDelegate.h"
#include "connections/ReceiveReuestCell.h"
#include "core/ui/RemoveFromSuperview.h"
#include "connections/RequestAnswer.h"
#include "connections/UpdateContactNumberToDevice.h"
#include "core/store/StoreManager.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/foundation/Foundation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace platform;

RequestsReceiveVC::RequestsReceiveVC() = default;

RequestsReceiveVC::~RequestsReceiveVC()
{
    // Both observers added in viewDidLoad are removed, so neither notification reaches a destroyed
    // controller.
    NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("ContactSave"));
    NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("UpdateNewRequests"));
    // The view may have gone with the window already, and the table with it.
    if (isViewLoaded() && tbl_list) {
        tbl_list->setDataSource(nullptr);
        tbl_list->setDelegate(nullptr);
    }
}

void RequestsReceiveVC::loadView()
{
    // A dimmed backdrop over the whole window with the request panel on it.
    auto *backdrop = new QWidget;
    backdrop->setObjectName(QStringLiteral("RequestsReceiveVC"));
    // Half-transparent black dims the window behind the panel.
    setBackgroundColor(backdrop, QColor(0, 0, 0, 128));

    auto *panel = new QWidget(backdrop);
    panel->setObjectName(QStringLiteral("requestsPanel"));
    layerOf(panel).cornerRadius = 12;
    setBackgroundColor(panel, QColor(0xF2, 0xF2, 0xF2));

    auto *header = new QWidget(panel);
    auto *title = new QLabel(QStringLiteral("Requests"), header);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *close = new QPushButton(QStringLiteral("Close"), header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this, close] { BackClick(close); });
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 8, 4);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(close);

    tbl_list = new TableView(panel);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    tbl_list->setFrameShape(QFrame::NoFrame);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 10);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(header);
    panelLayout->addWidget(tbl_list, 1);

    auto *layout = new QVBoxLayout(backdrop);
    // The 14-pixel side margins and 70-pixel top and bottom margins leave the dimmed backdrop
    // visible around the panel.
    layout->setContentsMargins(14, 70, 14, 70);
    layout->addWidget(panel);
    setView(backdrop);
}

void RequestsReceiveVC::viewDidLoad()
{
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("ContactSave"),
                       [this](const Notification &notification) { ContactsSaveToLocalDevice(notification); });
    center.addObserver(this, QStringLiteral("UpdateNewRequests"),
                       [this](const Notification &notification) { RefreshTable(notification); });
    // The channel adds the view straight to the window: being added is its appearance.
    view()->installEventFilter(this);
}

bool RequestsReceiveVC::eventFilter(QObject *watched, QEvent *event)
{
    // Gaining a parent counts as appearing and losing it as disappearing. Each pair runs both
    // phases at once, with no animation.
    if (watched == view() && event->type() == QEvent::ParentChange) {
        if (view()->parentWidget()) {
            beginAppearance(false);
            endAppearance(false);
        } else {
            beginDisappearance(false);
            endDisappearance(false);
        }
    }
    return ViewController::eventFilter(watched, event);
}

void RequestsReceiveVC::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    appDel = AppDelegate::shared();
    str_request_id = QStringLiteral("");
    // The rows are a copy. Answers below change only this copy, never the store's global list.
    array_list = StoreManager::shared()->global_requests_list;
    tbl_list->reloadData();
}

void RequestsReceiveVC::RefreshTable(const Notification &)
{
    // This runs on "UpdateNewRequests" even while the overlay is hidden, so the next appearance
    // starts from the latest list either way.
    array_list = StoreManager::shared()->global_requests_list;
    tbl_list->reloadData();
}

void RequestsReceiveVC::ContactsSaveToLocalDevice(const Notification &notification)
{
    // The notification's userInfo is taken as the person's record and saved.
    UpdateContactNumberToDevice(QJsonObject::fromVariantMap(notification.userInfo));
}

void RequestsReceiveVC::UpdateContactNumberToDevice(const QJsonObject &dict)
{
    ::UpdateContactNumberToDevice(dict, this);
}

void RequestsReceiveVC::AcceptRequest(QAbstractButton *sender)
{
    answerRequest(sender, QStringLiteral("1"));
}

void RequestsReceiveVC::RejectRequest(QAbstractButton *sender)
{
    answerRequest(sender, QStringLiteral("2"));
}

void RequestsReceiveVC::SendRequest(QAbstractButton *sender)
{
    answerRequest(sender, QStringLiteral("3"));
}

void RequestsReceiveVC::answerRequest(QAbstractButton *sender, const QString &type)
{
    const int row = tagOf(sender);
    // The tag is read as a row of array_list. A stale tag outside the current copy is ignored.
    if (row < 0 || row >= array_list.size())
        return;
    // An answer that cannot go out changes nothing: the row stays to be answered again.
    if (!RequestAnswer::channelReady(appDel, view()))
        return;
    const QJsonObject dict = array_list.at(row);
    // The id is kept as text in str_request_id, which the removal step below compares every row
    // against.
    str_request_id = describe(dict.value(QLatin1String("request_id")));
    if (!RequestAnswer::send(appDel, type, str_request_id, view()))
        return;
    // The person is saved only for an accept that went out.
    if (type == QLatin1String("1"))
        UpdateContactNumberToDevice(dict);
    // Every row with this id goes, duplicates included. For example, of three rows where two carry
    // id 7, answering id 7 leaves one row.
    array_list.removeIf([this](const QJsonObject &entry) { return RequestAnswer::hasRequestId(entry, str_request_id); });
    // With rows left, the table reloads. With none left, the overlay takes itself off the window,
    // which the event filter reports as disappearing.
    if (!array_list.isEmpty())
        tbl_list->reloadData();
    else
        removeFromSuperview(view());
}

void RequestsReceiveVC::BackClick(QObject *)
{
    removeFromSuperview(view());
}

int RequestsReceiveVC::numberOfRowsInSection(TableView *, int)
{
    return int(array_list.size());
}

TableViewCell *RequestsReceiveVC::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    ReceiveReuestCell *cell = ReceiveReuestCell::dequeueFilled(tableView, array_list.at(indexPath.row), indexPath.row);
    addTarget(cell->btn_accept, this, [this](QAbstractButton *button) { AcceptRequest(button); });
    addTarget(cell->btn_reject, this, [this](QAbstractButton *button) { RejectRequest(button); });
    addTarget(cell->btn_send, this, [this](QAbstractButton *button) { SendRequest(button); });
    return cell;
}

double RequestsReceiveVC::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return ReceiveReuestCell::kRowHeight;
}

void RequestsReceiveVC::didSelectRowAtIndexPath(TableView *, const IndexPath &) {}
