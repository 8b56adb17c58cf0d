#pragma once
// The incoming-request overlay: made once at start-up, laid over the window by the live channel
// when a request arrives, and answering each request (accept, reject, accept and send back). It
// also saves the person of a returned card ("ContactSave"), shown or not.
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

class AppDelegate;
class QAbstractButton;

namespace platform {
struct Notification;
}

class RequestsReceiveVC : public platform::ViewController,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate
{
    Q_OBJECT
public:
    RequestsReceiveVC();
    ~RequestsReceiveVC() override;

    void RefreshTable(const platform::Notification &notification);
    void ContactsSaveToLocalDevice(const platform::Notification &notification);
    void UpdateContactNumberToDevice(const QJsonObject &dict);
    void AcceptRequest(QAbstractButton *sender);
    void RejectRequest(QAbstractButton *sender);
    void SendRequest(QAbstractButton *sender);
    void BackClick(QObject *sender);

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

    // Properties.
    platform::TableView *tbl_list = nullptr;
    QList<QJsonObject> array_list;
    QString str_request_id;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answerRequest(QAbstractButton *sender, const QString &type);

    QPointer<AppDelegate> appDel;
};
