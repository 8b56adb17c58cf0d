#pragma once
// The page both connection lists are built on (My Connections, Shared Connections): the rows,
// filled by card type with their badges; the name search; select mode with "%d Selected" and
// Select All / Unselect All; a swipe that opens a row's delete button; the clear by period; the
// requests with their retry tags. Each screen supplies where its rows live, what a row shows and
// what a tap or a finished change does.
//
// The ticks and the open delete buttons are kept by ConnectionSelection, by person.
#include "connections/ConnectionListLoad.h"
#include "connections/ConnectionSelection.h"
#include "connections/ShareCardDelegates.h"
#include "core/text/SearchFold.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class HomeContactsCell;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class SearchBar;
class ShareViewPopup;

namespace platform {
class GestureRecognizer;
class Switch;
struct Notification;
} // namespace platform

class ConnectionListVC : public platform::ViewController,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public ShareCardDelegates
{
    Q_OBJECT
public:
    ~ConnectionListVC() override;

    // The list text of a multiple delete: "(", then each id on its own line indented by four
    // spaces, the lines joined by ",\n", then "\n)"; no ids give "(\n)".
    static QString connectionIdsListText(const QStringList &ids);
    // The multiple delete's form body, "connection_ids=" and that list text percent-encoded,
    // written in one pass: a hundred thousand ids make no copies of a few megabytes each.
    static QString multipleDeleteBody(const QStringList &ids);
    // The period rows' clean types: row 0 "1" (Day), row 1 "2" (Week), any other "3" (Month).
    static QString cleanTypeForRow(int row);

    // Actions.
    void BackClick();
    void ChatClicK();
    void ClearLinkClick();
    void CloseClearLinkClick();
    void Search_Or_Close();
    void ChangeSearchViewStatus();
    void SearchText();
    void ClearSearchText();
    void Selecte_All_Click();
    void Select_ALL_POP_up_Close_Click();
    void Delete_With_Multiple_Click();
    void BluetoothOn_Off();
    void handleLongPress(platform::GestureRecognizer *gesture);
    void SwipeLeftCell(platform::GestureRecognizer *gesture);
    void SwipeRightCell(platform::GestureRecognizer *gesture);
    void DeleteCell(QAbstractButton *sender);
    void AddToValuesToTempArray(QAbstractButton *sender);
    void UpdateTable(int row);
    void ShowSHarePopUpClickOption(int variation) override;

    // Requests.
    void GetAllConnection_HTTPConnaction();
    void SingleConnectionDelete_HTTPConnaction(const QString &body);
    void MultipleDeleteConnectionDelete_HTTPConnaction(const QString &body);
    void ClearAllPerSelection_HTTPConnaction(const QString &body);
    void UpdateTokenNotificationMethod(const platform::Notification &notification);

    // Table.
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

    // What tests and the screens read.
    int rowCount() const { return int(m_shown.size()); }
    QString connectionIdAt(int row) const;
    // The ticked people's connection ids, in the order ticked.
    QStringList selectedConnectionIds() const { return m_selection.ids(); }
    bool isSelected(int row) const;
    bool isOpen(int row) const;

    // State.
    QStringList array_clear_List;
    bool bool_select_cell = false;
    int select_all_id = 0;
    bool search_or_close = false;
    QString str_sigle_connection_json;
    QString str_multi_connection_json;
    QString str_day_week_month_json;
    QString str_selected_user_id;

    // Outlets.
    platform::TableView *tbl_list = nullptr;
    platform::TableView *tbl_clear_list = nullptr;
    QWidget *view_hide_clear_contacts = nullptr;
    QWidget *view_select_all = nullptr;
    QLabel *lbl_selecte_all = nullptr;
    QPushButton *btn_selectAll = nullptr;
    QPushButton *btn_delete = nullptr;
    QWidget *view_empty_array = nullptr;
    QWidget *view_delete_contacts = nullptr;
    SearchBar *searchBar = nullptr;
    QWidget *view_search = nullptr;
    QLineEdit *txt_search = nullptr;
    QPushButton *btn_clear = nullptr;
    QPushButton *btn_search = nullptr;
    QWidget *view_header = nullptr;
    QWidget *view_sub_header = nullptr;
    platform::Switch *switch_controll = nullptr;
    QPushButton *btn_bluetooth = nullptr;
    QPushButton *btn_menu = nullptr;

protected:
    // A screen's endpoints and retry tags; "cleanConnections" is the same for both.
    struct Requests
    {
        QString list, deleteOne, deleteMany;
        QString listTag, deleteOneTag, deleteManyTag, cleanTag;
    };
    // What a row shows.
    struct RowFace
    {
        QString title, subtitle, photo, createdOn;
        int connectionType = 0;
    };

    explicit ConnectionListVC(const QString &title, Requests requests, const QString &sharedBadge);

    void loadView() override;
    void viewDidLoad() override;

    // The screen's own rows: how a fetched list becomes them (off the main thread), taking them
    // (the rows of the load), and showing those at the given indices, in order. The base keeps
    // none of them.
    virtual ConnectionListLoad::Maker rowsMaker() const = 0;
    virtual void keepFetchedRows(std::any &&rows) = 0;
    virtual void showFetchedRows(const QList<int> &indices) = 0;
    virtual RowFace faceOf(int row) const = 0;
    // The row button in the screen's mode (after the base has set tag, visibility and tick image).
    virtual void fillRowButton(HomeContactsCell *cell, int row) = 0;
    // A tap outside select mode.
    virtual void openRow(int row) = 0;
    // A change ("deleteOne", "deleteMany" or the clear) that the backend accepted.
    virtual void changeSucceeded(bool clear) = 0;
    // Another retry tag the screen answers; true when it did.
    virtual bool retryOwnRequest(const QString &tag) { Q_UNUSED(tag) return false; }

    bool hasRow(int row) const { return row >= 0 && row < m_shown.size(); }
    // Opens the card of another person ("BusinessCardVC" for type 2, else "FriendlyCardVC").
    void pushCard(bool business, const QString &customerId);
    void openChooser(const QString &customerId);
    void leaveSelectMode();
    void updateSelectBar();
    // The body for a delete's form: key=value with the value percent-encoded.
    static QString formBody(const QString &key, const QString &value);

    QWidget *m_content = nullptr; // the area under the sub-header, for the screens' own panels

    // Replaces every row with those of a list answer's rows, as a fetch does.
    void setRows(const QList<QJsonObject> &fetched);
    // Replaces every row with those of a load made of a successful fetch.
    void setLoadedRows(ConnectionListLoad &&load);

private:
    void applySearch();
    void setOpen(int row, bool open);
    void placeSelectAll(bool withDelete);
    void fillConnectionRow(HomeContactsCell *cell, int row);
    void sendChange(const QString &path, const QString &body, const QString &tag, bool clear);

    QString m_title;
    Requests m_requests;
    QString m_sharedBadge;

    QStringList m_fetchedIds;       // the connection ids of the last successful fetch's rows
    SearchFold::Keys m_searchKeys;  // their full names, folded for the search
    QList<int> m_shown;             // the fetched rows on screen, in order

    ConnectionSelection m_selection;
    QPointer<ShareViewPopup> m_chooser; // the card chooser while it is open
};
