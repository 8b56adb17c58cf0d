#pragma once
// The country search: the store's country list with flag, dial code and name, filtered as the
// user types; the chosen country goes to the screen that opened it.
#include "core/ui/SearchViewDelegates.h"
#include "core/store/CountryModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <memory>

class QLineEdit;
class QPushButton;

class SearchVC : public platform::ViewController,
                 public platform::TableViewDataSource,
                 public platform::TableViewDelegate
{
    Q_OBJECT
public:
    ~SearchVC() override;

    void BackClick();
    void ClearText();
    void SearchText();
    void CountryList_HTTPConnaction();

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

    // Weak: a screen that has gone hears nothing.
    SearchViewDelegates *delegates() const;
    void setDelegates(SearchViewDelegates *delegates);

    // "<name>" ignoring case and accents, as the search compares texts.
    static bool nicenameMatches(const QString &nicename, const QString &searchText);

    platform::TableView *tbl_list = nullptr;
    QLineEdit *txt_search = nullptr;
    QPushButton *btn_clear = nullptr;
    std::shared_ptr<CountryModel> countryModelObj;
    QWidget *view_header = nullptr;
    QList<std::shared_ptr<CountryModel>> array_list;

protected:
    void viewDidLoad() override;

private:
    void updateClearButton();

    SearchViewDelegates *m_delegates = nullptr;
    QPointer<QObject> m_delegatesObject;
};
