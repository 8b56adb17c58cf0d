#pragma once
// Choosing a country on a form with a dial-code button, as a person does it: the button opens
// the country search, the name is typed, and the row with that name is tapped.
#include "core/ui/SearchVC.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "support/Waiting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace harness {

// Fails the calling test when any step does not happen; the form is on top again at the end.
inline void chooseCountry(platform::ViewController *form, const QString &name)
{
    platform::NavigationController *navigation = form->navigationController();
    QVERIFY(navigation);
    auto *button = form->view()->findChild<QPushButton *>(QStringLiteral("btn_code"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    SearchVC *search = waitForTop<SearchVC>(navigation);
    QVERIFY(search);
    QTest::keyClicks(search->txt_search, name.toLower());
    int row = 0;
    while (row < search->array_list.size() && search->array_list.at(row)->nicename != name)
        ++row;
    QVERIFY(row < search->array_list.size());
    QVERIFY(platform::tapRowAtIndexPath(search->tbl_list, platform::IndexPath::forRow(row)));
    QTRY_COMPARE(navigation->topViewController(), form);
}

} // namespace harness
