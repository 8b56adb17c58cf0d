/*
 * Shows "My Connections" on top of ConnectionListVC, which is given the endpoint names and retry
 * tags. ofConnectionRecords parses the fetched rows, and keepFetchedRows stores them both in
 * array_search_main and in the store's Connections_list. A search narrows the shown rows by index,
 * and faceOf and openRow read only Connections_list. A successful change shows the success panel,
 * and its OK fetches the list again.
 */
#include "connections/ClearLinkVC.h"

#include "connections/HomeContactsCell.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/ScreenChrome.h"
#include "platform/ui/View.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ButtonTargets.h"

#include <QLabel>
#include <QPushButton>
#include <utility>

// Passes the fetch, single-delete and multi-delete endpoints, followed by four retry tags.
ClearLinkVC::ClearLinkVC()
    : ConnectionListVC(QStringLiteral("My Connections"),
                       Requests{QStringLiteral("getConnections"), QStringLiteral("deleteConnection"),
                                QStringLiteral("deleteMultipleConnections"), RetryTags::AllConnectionList,
                                RetryTags::SingleConnectionDelete, RetryTags::MultiConnectionDelete,
                                RetryTags::WeekDayConnectionDelete},
                       QStringLiteral("Shared"))
{
}

void ClearLinkVC::viewDidLoad()
{
    // The success panel over the screen.
    QWidget *root = view();
    view_popup_hide = new QWidget(root);
    view_popup_hide->setObjectName(QStringLiteral("view_popup_hide"));
    platform::setBackgroundColor(view_popup_hide, QColor(0, 0, 0, 110));
    // A fixed 375×667 overlay; changeSucceeded raises it above whatever the base adds.
    view_popup_hide->setGeometry(0, 0, 375, 667);
    QWidget *panel = ScreenChrome::makePanel(view_popup_hide, QStringLiteral("successPanel"));
    panel->setGeometry(40, 240, 295, 150);
    QLabel *text = ScreenChrome::makeLabel(panel, QStringLiteral("successText"), 13, true);
    text->setText(QStringLiteral("Connections deleted successfully"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setGeometry(15, 15, 265, 60);
    auto *ok = new QPushButton(QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setGeometry(100, 90, 95, 40);
    connect(ok, &QPushButton::clicked, this, &ClearLinkVC::Ok_Popup_Click);
    // The base sets up the screen after the panel exists; the panel is hidden only after that.
    ConnectionListVC::viewDidLoad();
    view_popup_hide->hide();
}

ConnectionListLoad::Maker ClearLinkVC::rowsMaker() const
{
    return &ConnectionListLoad::ofConnectionRecords;
}

void ClearLinkVC::keepFetchedRows(std::any &&rows)
{
    using Records = QList<std::shared_ptr<ConnectionsModel>>;
    StoreManager *store = StoreManager::shared();
    Records records;
    // Rows of any other type leave records empty, which clears the list.
    if (auto *made = std::any_cast<Records>(&rows))
        records = std::move(*made);
    // The records of the previous fetch go on a worker.
    std::any previous = std::exchange(array_search_main, records);
    store->Connections_list = records;
    // Holds the last record, or null when the list is empty.
    store->connections_model = records.isEmpty() ? nullptr : records.last();
    // The old records are destroyed on the thread pool, not on the main thread.
    letGoOffMainThread(std::move(previous));
}

void ClearLinkVC::showFetchedRows(const QList<int> &indices)
{
    // Indices rise and never repeat: as many as there are rows means every row.
    if (indices.size() == array_search_main.size()) {
        StoreManager::shared()->Connections_list = array_search_main;
        return;
    }
    QList<std::shared_ptr<ConnectionsModel>> shown;
    shown.reserve(indices.size());
    // Indices out of range are skipped.
    for (const int index : indices)
        if (index >= 0 && index < array_search_main.size())
            shown.append(array_search_main.at(index));
    StoreManager::shared()->Connections_list = shown;
}

ConnectionListVC::RowFace ClearLinkVC::faceOf(int row) const
{
    const QList<std::shared_ptr<ConnectionsModel>> &list = StoreManager::shared()->Connections_list;
    if (row < 0 || row >= list.size())
        return {};
    const ConnectionsModel &record = *list.at(row);
    RowFace face;
    face.connectionType = int(platform::integerValue(record.connection_type()));
    // For type 2, the professional name and designation are used when a professional name is set;
    // otherwise the full name and nick name.
    if (face.connectionType == 2 && !record.professional_name().isEmpty()) {
        face.title = record.professional_name();
        face.subtitle = record.designation();
    } else {
        face.title = record.full_name();
        face.subtitle = record.nick_name();
    }
    // Type 2 shows the business image; every other type shows the personal one.
    face.photo = face.connectionType == 2 ? record.business_image() : record.personal_image();
    face.createdOn = record.created_on();
    return face;
}

void ClearLinkVC::fillRowButton(HomeContactsCell *cell, int)
{
    // Only in select mode does the row's add button get a target.
    if (bool_select_cell)
        platform::addTarget(cell->btn_add, this, [this](QAbstractButton *sender) { AddToValuesToTempArray(sender); });
}

void ClearLinkVC::openRow(int row)
{
    const QList<std::shared_ptr<ConnectionsModel>> &list = StoreManager::shared()->Connections_list;
    if (row < 0 || row >= list.size())
        return;
    const ConnectionsModel &record = *list.at(row);
    const int type = int(platform::integerValue(record.connection_type()));
    // Type 1 opens the personal card and type 2 the business card; any other type opens the
    // chooser.
    if (type == 1 || type == 2)
        pushCard(type == 2, record.contact_id());
    else
        openChooser(record.contact_id());
}

void ClearLinkVC::changeSucceeded(bool clear)
{
    view_popup_hide->show();
    view_popup_hide->raise();
    // When clear is false, the screen also leaves select mode.
    if (!clear)
        leaveSelectMode();
}

void ClearLinkVC::Ok_Popup_Click()
{
    view_popup_hide->hide();
    // OK hides the panel and fetches the list again.
    GetAllConnection_HTTPConnaction();
}
