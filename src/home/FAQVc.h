#pragma once
// The FAQ: questions from the backend, each answer folding open under its question when tapped;
// several can be open at once, and open rows stay open over a re-fetch.
#include "home/InformationScreen.h"
#include "platform/ui/TableView.h"

#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QStringList>

class FAQVc : public InformationScreen,
              public platform::TableViewDataSource,
              public platform::TableViewDelegate
{
    Q_OBJECT
public:
    FAQVc();
    ~FAQVc() override;

    platform::TableView *tbl_list = nullptr;
    QList<QJsonObject> array_list;
    // The decimal row numbers whose answers are open.
    QStringList array_answers;
    int seledcted_id = -1;

    void FAQList_HTTPConnaction();
    // The answer's "data": its entries shown, or refused whole when they are too many or too long.
    void showEntries(const QJsonValue &data);

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void fetch() override { FAQList_HTTPConnaction(); }
    void layoutContent(const QRect &area) override;

private:
    QString answerOf(int row) const;
    // An open row's answer height at the table's width, measured once per row and width: a
    // long answer is laid out when its row opens, not again for every height asked.
    double answerHeight(int row, int width);

    QHash<int, double> m_answerHeights;
    int m_answerHeightsWidth = -1;
};
