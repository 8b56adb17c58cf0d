/*
 * Lists the people the user shared a card with, on top of ConnectionListVC, which is given this
 * screen's request names and retry tags. Fetched rows are kept as JSON objects in
 * array_search_main, and array_list holds the subset now shown; faceOf, openRow and the row
 * buttons index array_list. A row's button either toggles selection in select mode or opens the
 * card-type panel for that person. OK posts changeConnectionType with the person's id and the
 * chosen type. Success re-fetches the list, stores the type as the default profile and leaves
 * select mode.
 */
#include "connections/SharedConnectsVC.h"

#include "connections/HomeContactsCell.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "core/ui/ScreenChrome.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>
#include <utility>

using namespace platform;

namespace {

// Reads the field as an integer through integerValue.
int flagOf(const QJsonObject &row, const char *key)
{
    return int(integerValue(row.value(QLatin1String(key))));
}

// Reads the field as text through describe.
QString textOf(const QJsonObject &row, const char *key)
{
    return describe(row.value(QLatin1String(key)));
}

} // namespace

SharedConnectsVC::SharedConnectsVC()
    : ConnectionListVC(QStringLiteral("Shared Connections"),
                       Requests{QStringLiteral("getSharedConnections"), QStringLiteral("deleteSharedConnection"),
                                QStringLiteral("deleteSharedConnections"), RetryTags::AllSharedConnectionList,
                                RetryTags::SingleConnectionDelete, RetryTags::SharedMultiConnectionDelete,
                                RetryTags::SharedWeekDayConnectionDelete},
                       QStringLiteral("I Shared"))
{
}

void SharedConnectsVC::viewDidLoad()
{
    // The card-type panel over the screen: three radio buttons (tags 1, 2, 3), OK and close.
    view_popup_hide = new QWidget(view());
    view_popup_hide->setObjectName(QStringLiteral("view_popup_hide"));
    setBackgroundColor(view_popup_hide, QColor(0, 0, 0, 110));
    // Fixed 375 by 667, covering the view so the table beneath cannot be tapped while the panel
    // shows.
    view_popup_hide->setGeometry(0, 0, 375, 667);
    QWidget *panel = ScreenChrome::makePanel(view_popup_hide, QStringLiteral("cardTypePanel"));
    panel->setGeometry(40, 200, 295, 250);
    QLabel *title = ScreenChrome::makeLabel(panel, QStringLiteral("cardTypeTitle"), 13, true);
    title->setText(QStringLiteral("Card to share"));
    title->setGeometry(15, 10, 220, 30);
    auto *close = new QPushButton(QStringLiteral("✕"), panel);
    close->setObjectName(QStringLiteral("btn_close_popup"));
    close->setFlat(true);
    close->setGeometry(250, 8, 36, 32);
    connect(close, &QPushButton::clicked, this, &SharedConnectsVC::Close_Popup_Click);
    const auto radio = [this, panel](const QString &text, const QString &name, int tag, int y) {
        auto *button = new QPushButton(text, panel);
        button->setObjectName(name);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
        button->setGeometry(20, y, 255, 36);
        setTag(button, tag);
        addTarget(button, this, [this](QAbstractButton *sender) { Selcted_Popup_Click(sender); });
        return button;
    };
    // The tags 1, 2 and 3 match the types markCardType keeps: friendly, business and both.
    btn_friendly = radio(QStringLiteral("Friendly card"), QStringLiteral("btn_friendly"), 1, 50);
    btn_business = radio(QStringLiteral("Business card"), QStringLiteral("btn_business"), 2, 92);
    btn_both = radio(QStringLiteral("Both cards"), QStringLiteral("btn_both"), 3, 134);
    auto *ok = new QPushButton(QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setGeometry(100, 190, 95, 40);
    connect(ok, &QPushButton::clicked, this, &SharedConnectsVC::Ok_Popup_Click);

    // The shown rows start empty before the base class's set-up runs.
    array_list.clear();
    ConnectionListVC::viewDidLoad();
    // The panel stays hidden until a row's button opens it.
    view_popup_hide->hide();
    view_sub_header->show();
    // Preselects the stored default type; for example, 0 or any value other than 1 and 2 selects
    // "Both cards" (3).
    markCardType(StoreManager::shared()->set_default_profile);
}

void SharedConnectsVC::markCardType(int type)
{
    // For example, 2 stays 2, while 0 or 7 become 3.
    variation_id = type == 1 || type == 2 ? type : 3;
    for (QPushButton *button : {btn_friendly, btn_business, btn_both})
        setButtonImage(button, QStringLiteral("untick_grey"));
    // Every radio is reset to the grey untick first, so exactly one shows the radio image.
    setButtonImage(variation_id == 1 ? btn_friendly : variation_id == 2 ? btn_business : btn_both, QStringLiteral("radio"));
}

ConnectionListLoad::Maker SharedConnectsVC::rowsMaker() const
{
    // Fetched rows are built by ConnectionListLoad::ofScrubbedRows.
    return &ConnectionListLoad::ofScrubbedRows;
}

void SharedConnectsVC::keepFetchedRows(std::any &&rows)
{
    QList<QJsonObject> fetched;
    // If the payload is not a list of JSON objects, fetched stays empty and the screen shows no
    // rows.
    if (auto *made = std::any_cast<QList<QJsonObject>>(&rows))
        fetched = std::move(*made);
    // The rows of the previous fetch go on a worker.
    std::any previous = std::exchange(array_search_main, std::move(fetched));
    // After a fetch every row is shown until a filter narrows it.
    array_list = array_search_main;
    // The old rows are handed to letGoOffMainThread instead of being dropped here.
    letGoOffMainThread(std::move(previous));
}

void SharedConnectsVC::showFetchedRows(const QList<int> &indices)
{
    // Indices rise and never repeat: as many as there are rows means every row.
    if (indices.size() == array_search_main.size()) {
        // Copies the whole list at once instead of row by row; for example, 5 indices for 5 rows
        // means all 5.
        array_list = array_search_main;
        return;
    }
    QList<QJsonObject> shown;
    shown.reserve(indices.size());
    // Out-of-range indices are skipped instead of failing.
    for (const int index : indices)
        if (index >= 0 && index < array_search_main.size())
            shown.append(array_search_main.at(index));
    array_list = shown;
}

ConnectionListVC::RowFace SharedConnectsVC::faceOf(int row) const
{
    // An out-of-range row gets an empty face.
    if (row < 0 || row >= array_list.size())
        return {};
    const QJsonObject &person = array_list.at(row);
    RowFace face;
    // share_type 2 with a professional name shows that name and the designation; otherwise the
    // full name and nick name are shown.
    const bool business = flagOf(person, "share_type") == 2;
    const QString professional = textOf(person, "professional_name");
    if (business && !professional.isEmpty()) {
        face.title = professional;
        face.subtitle = textOf(person, "designation");
    } else {
        face.title = textOf(person, "full_name");
        face.subtitle = textOf(person, "nick_name");
    }
    // The photo follows share_type alone, so type 2 shows the business image even without a
    // professional name.
    face.photo = textOf(person, business ? "business_image" : "personal_image");
    face.createdOn = textOf(person, "created_on");
    face.connectionType = flagOf(person, "connection_type");
    return face;
}

void SharedConnectsVC::fillRowButton(HomeContactsCell *cell, int)
{
    // The button always shows; in select mode its image is left as set elsewhere.
    cell->btn_add->show();
    if (!bool_select_cell)
        setButtonImage(cell->btn_add, QStringLiteral("more_img"));
    // ShowPopUpToShareUpdate reads the row from the button's tag.
    addTarget(cell->btn_add, this, [this](QAbstractButton *sender) { ShowPopUpToShareUpdate(sender); });
}

void SharedConnectsVC::ShowPopUpToShareUpdate(QAbstractButton *sender)
{
    // The tag is the row index; a tag outside array_list is ignored.
    const int row = tagOf(sender);
    if (row < 0 || row >= array_list.size())
        return;
    // In select mode a tap toggles the row through UpdateTable instead of opening the panel.
    if (bool_select_cell) {
        UpdateTable(row);
        return;
    }
    // Kept for Ok_Popup_Click, which sends it as customer_id.
    str_selected_user_id = textOf(array_list.at(row), "customer_id");
    view_popup_hide->show();
    // raise puts the panel above the table and the other children of the view.
    view_popup_hide->raise();
}

void SharedConnectsVC::openRow(int row)
{
    if (row < 0 || row >= array_list.size())
        return;
    const QJsonObject &person = array_list.at(row);
    // Only rows with is_shared equal to 1 open; any other value shows a toast naming the person.
    if (flagOf(person, "is_shared") != 1) {
        Toast::show(view(), QStringLiteral("%1 has to share the contact to view profile").arg(textOf(person, "full_name")), 1.0);
        return;
    }
    const int type = flagOf(person, "connection_type");
    const QString customerId = textOf(person, "customer_id");
    // connection_type 1 calls pushCard with false, 2 calls it with true, and any other value lets
    // the user choose through openChooser.
    if (type == 1 || type == 2)
        pushCard(type == 2, customerId);
    else
        openChooser(customerId);
}

void SharedConnectsVC::Selcted_Popup_Click(QAbstractButton *sender)
{
    const int tag = tagOf(sender);
    // Tags outside 1 and 2 select both cards, like the stored default.
    markCardType(tag == 1 || tag == 2 ? tag : 3);
    setButtonImage(sender, QStringLiteral("radio"));
}

void SharedConnectsVC::Ok_Popup_Click()
{
    // For example, choosing business gives customer_id and connection_type=2. The body is kept so
    // that retryOwnRequest can resend it unchanged.
    str_connection_type_json = FormBody::build({{QStringLiteral("customer_id"), str_selected_user_id},
                                                {QStringLiteral("connection_type"), QString::number(variation_id)}});
    SingleConnectionUpdate_HTTPConnaction(str_connection_type_json);
}

void SharedConnectsVC::Close_Popup_Click()
{
    view_popup_hide->hide();
}

void SharedConnectsVC::SingleConnectionUpdate_HTTPConnaction(const QString &body)
{
    BackendCall::post(view(), QStringLiteral("changeConnectionType"), body)
        .label(QStringLiteral("All Clear Data :%@"))
        .retryTag(RetryTags::SharedSingleConnectionDelete)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this](const BackendAnswer &) {
            // The panel hides only on success; after a failure it stays open with the choice
            // intact.
            view_popup_hide->hide();
            GetAllConnection_HTTPConnaction();
            // The last type accepted becomes the stored default, which viewDidLoad preselects next
            // time.
            StoreManager::shared()->set_default_profile = variation_id;
            markCardType(variation_id);
            leaveSelectMode();
        })
        .start();
}

bool SharedConnectsVC::retryOwnRequest(const QString &tag)
{
    // Only this tag is handled here; returning false leaves other tags to the base class.
    if (tag != RetryTags::SharedSingleConnectionDelete)
        return false;
    SingleConnectionUpdate_HTTPConnaction(str_connection_type_json);
    return true;
}

void SharedConnectsVC::changeSucceeded(bool)
{
    // Hides the panel, leaves select mode, fetches the list again and reloads the table.
    view_popup_hide->hide();
    leaveSelectMode();
    GetAllConnection_HTTPConnaction();
    tbl_list->reloadData();
}
