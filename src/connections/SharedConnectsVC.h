#pragma once
// "Shared Connections": the people the user shared a card with. The rows are the backend's
// dictionaries, kept by the screen; each row's button opens the card-type panel, where the user
// changes which card they share with that person. Every accepted change fetches the list again.
#include "connections/ConnectionListVC.h"

class SharedConnectsVC : public ConnectionListVC
{
    Q_OBJECT
public:
    SharedConnectsVC();

    void Selcted_Popup_Click(QAbstractButton *sender);
    void Ok_Popup_Click();
    void Close_Popup_Click();
    void ShowPopUpToShareUpdate(QAbstractButton *sender);
    void SingleConnectionUpdate_HTTPConnaction(const QString &body);

    QList<QJsonObject> array_list;
    QList<QJsonObject> array_search_main;
    int variation_id = 3;
    // The body of the last card-type change, kept apart from the single delete's for its retry.
    QString str_connection_type_json;

    QWidget *view_popup_hide = nullptr; // the card-type panel
    QPushButton *btn_friendly = nullptr;
    QPushButton *btn_business = nullptr;
    QPushButton *btn_both = nullptr;

protected:
    void viewDidLoad() override;
    ConnectionListLoad::Maker rowsMaker() const override;
    void keepFetchedRows(std::any &&rows) override;
    void showFetchedRows(const QList<int> &indices) override;
    RowFace faceOf(int row) const override;
    void fillRowButton(HomeContactsCell *cell, int row) override;
    void openRow(int row) override;
    void changeSucceeded(bool clear) override;
    bool retryOwnRequest(const QString &tag) override;

private:
    void markCardType(int type);
};
