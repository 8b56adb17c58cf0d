#pragma once
// "My Connections": the people who shared a card with the user. The rows live in the session
// store's Connections_list; a change the backend accepts shows the success panel, whose OK
// fetches the list again.
#include "connections/ConnectionListVC.h"
#include "core/store/ConnectionsModel.h"

#include <memory>

class ClearLinkVC : public ConnectionListVC
{
    Q_OBJECT
public:
    ClearLinkVC();

    void Ok_Popup_Click();

    // A copy of every record after the last successful fetch; the search picks from it.
    QList<std::shared_ptr<ConnectionsModel>> array_search_main;
    QWidget *view_popup_hide = nullptr; // the success panel

protected:
    void viewDidLoad() override;
    ConnectionListLoad::Maker rowsMaker() const override;
    void keepFetchedRows(std::any &&rows) override;
    void showFetchedRows(const QList<int> &indices) override;
    RowFace faceOf(int row) const override;
    void fillRowButton(HomeContactsCell *cell, int row) override;
    void openRow(int row) override;
    void changeSucceeded(bool clear) override;
};
