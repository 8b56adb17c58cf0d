/*
 * Shows incoming requests in a plain widget, with rows copied from StoreManager's
 * global_requests_list every time the widget is shown. The constructor builds a close button above
 * the table and attaches the widget to the table as its data source and delegate, and the
 * destructor detaches it. The three buttons of each row lead into answerRequest with the type "1",
 * "2" or "3". A send that succeeds, like the close button, removes the widget from its parent.
 */
#include "connections/RequestsReceiveView.h"

#include "app/AppDelegate.h"
#include "connections/ReceiveReuestCell.h"
#include "core/ui/RemoveFromSuperview.h"
#include "connections/RequestAnswer.h"
#include "core/store/StoreManager.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/View.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace platform;

RequestsReceiveView::RequestsReceiveView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RequestsReceiveView"));
    setBackgroundColor(this, QColor(0xF2, 0xF2, 0xF2));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this, close] { BackClick(close); });
    tbl_list = new TableView(this);
    tbl_list->setObjectName(QStringLiteral("tbl_list"));
    tbl_list->setFrameShape(QFrame::NoFrame);
    // The table is wired up here, as soon as it exists. The destructor undoes this.
    tbl_list->setDataSource(this);
    tbl_list->setDelegate(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(close, 0, Qt::AlignRight);
    layout->addWidget(tbl_list, 1);
}

RequestsReceiveView::~RequestsReceiveView()
{
    tbl_list->setDataSource(nullptr);
    tbl_list->setDelegate(nullptr);
}

void RequestsReceiveView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show re-reads the store, so the rows are as fresh as the last time the widget appeared.
    prepare();
}

void RequestsReceiveView::prepare()
{
    appDel = AppDelegate::shared();
    str_request_id = QStringLiteral("");
    array_list = StoreManager::shared()->global_requests_list;
    tbl_list->reloadData();
}

void RequestsReceiveView::AcceptRequest(QAbstractButton *sender)
{
    answerRequest(sender, QStringLiteral("1"));
}

void RequestsReceiveView::RejectRequest(QAbstractButton *sender)
{
    answerRequest(sender, QStringLiteral("2"));
}

void RequestsReceiveView::SendRequest(QAbstractButton *sender)
{
    answerRequest(sender, QStringLiteral("3"));
}

void RequestsReceiveView::answerRequest(QAbstractButton *sender, const QString &type)
{
    const int row = tagOf(sender);
    // The button's tag is read as its row. A stale tag outside the copy is ignored.
    if (row < 0 || row >= array_list.size())
        return;
    str_request_id = describe(array_list.at(row).value(QLatin1String("request_id")));
    // A failed send leaves the widget and its rows as they were, ready to answer again.
    if (RequestAnswer::send(appDel, type, str_request_id, this))
        removeFromSuperview(this);
}

void RequestsReceiveView::BackClick(QObject *)
{
    removeFromSuperview(this);
}

int RequestsReceiveView::numberOfRowsInSection(TableView *, int)
{
    return int(array_list.size());
}

TableViewCell *RequestsReceiveView::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    ReceiveReuestCell *cell = ReceiveReuestCell::dequeueFilled(tableView, array_list.at(indexPath.row), indexPath.row);
    addTarget(cell->btn_accept, this, [this](QAbstractButton *button) { AcceptRequest(button); });
    addTarget(cell->btn_reject, this, [this](QAbstractButton *button) { RejectRequest(button); });
    addTarget(cell->btn_send, this, [this](QAbstractButton *button) { SendRequest(button); });
    return cell;
}

double RequestsReceiveView::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return ReceiveReuestCell::kRowHeight;
}

void RequestsReceiveView::didSelectRowAtIndexPath(TableView *, const IndexPath &) {}
