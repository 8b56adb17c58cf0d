/*
 * Declares a QWidget that is also its own table's data source and delegate, so its table methods
 * return rows from array_list. The three answer methods and BackClick are connected to buttons in
 * the constructor and in each filled cell. appDel is a QPointer, so it reads as null if the
 * AppDelegate it points to is destroyed.
 */
#pragma once
// A view-based variant of the incoming-request overlay: the same rows and answers, prepared when
// first shown. It saves no contact, and any answer takes the whole view away.
#include "platform/ui/TableView.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppDelegate;
class QAbstractButton;

class RequestsReceiveView : public QWidget,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit RequestsReceiveView(QWidget *parent = nullptr);
    ~RequestsReceiveView() override;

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
    QPointer<AppDelegate> appDel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepare();
    void answerRequest(QAbstractButton *sender, const QString &type);
};
