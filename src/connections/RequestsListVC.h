#pragma once
// The request list ("Request Links"): the user's pending connection requests, fetched over HTTP,
// ticked one, several or all at once, and accepted, deleted, or accepted with a card sent back in
// one request. Accepted people are saved to the address book.
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QJsonObject>
#include <QStringList>

class AppDelegate;
struct BackendAnswer;
class QAbstractButton;
class QLabel;
class QPushButton;

namespace platform {
struct Notification;
}

class RequestsListVC : public platform::ViewController,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate
{
    Q_OBJECT
public:
    ~RequestsListVC() override;

    // Outlets.
    platform::TableView *tbl_list = nullptr;
    QPushButton *btn_select = nullptr;
    QLabel *lbl_selected = nullptr;
    QPushButton *btn_accept = nullptr;
    QPushButton *btn_reject = nullptr;
    QPushButton *btn_send = nullptr;
    QWidget *view_header = nullptr;
    QWidget *view_top = nullptr;
    QWidget *view_bottom = nullptr;
    QWidget *view_back = nullptr;

    // The selection: the ticked row numbers as decimal text, in the order of ticking.
    QStringList temp_array;
    bool all_select = false;
    bool options_selected = false;
    int ClickedIndex = 0;
    QString str_request_id;
    AppDelegate *appDel = nullptr;

    void InitialSetup();
    void ChangeFrameForTable();
    void GetAllRequests_HTTPConnaction();
    void CheckRequest(QAbstractButton *sender);
    void SelectAllClick(QObject *sender);
    void AcceptRejectSendClick(QAbstractButton *sender);
    void SubmitClickedIndex(int action);
    void AcceptRejectSend_HTTPConnaction(const QString &body, const QString &submitType);
    void UpdateContactNumberToDevice(const QJsonObject &dict);
    void UpdateTokenNotificationMethod(const platform::Notification &notification);
    void BackClick(QObject *sender);

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutScreen();
    void showList(bool shown);
    // Replaces the shared request records with the rows of an answer's "data", or with the
    // records that prepareRequests made of them off the main thread.
    void fillRequests(const QJsonValue &data);
    void fillRequests(BackendAnswer &answer);
    static void prepareRequests(BackendAnswer &answer);
    // No row ticked: the label, the select-all button and its state say so.
    void resetSelection();
    void updateSelectionLabel();
};
