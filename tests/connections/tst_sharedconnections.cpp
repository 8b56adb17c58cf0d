// Shared Connections against the local backend: what the rows show, a person who has not shared
// back, the card-type change, and each retry sending its own request's body.
#include "connections/HomeContactsCell.h"
#include "connections/SharedConnectsVC.h"
#include "core/net/RetryTags.h"
#include "home/HomeTestKit.h"
#include "home/SliderVC.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "support/TextFit.h"

using namespace platform;
using namespace homekit;

namespace {

// Flattens the backend's request journal into (endpoint, body) pairs in arrival order, decoding
// each body as UTF-8, so tests can compare whole requests against QPair literals. It is rebuilt on
// every call, so it always reflects the requests received up to that moment.
QList<QPair<QString, QString>> calls(LocalBackend &backend)
{
    QList<QPair<QString, QString>> endpoints;
    for (const ReceivedRequest &request : backend.journal())
        endpoints.append({request.endpoint, QString::fromUtf8(request.body)});
    return endpoints;
}

} // namespace

// A single LocalBackend serves every test. init adds the demo connections, and cleanup reloads the
// default fixture, so each test starts from the same rows whatever the previous test changed.
class SharedConnectionsTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LocalBackend> m_backend;

    // Signs in as account 101, opens the slider menu and taps its fourth row to reach Shared
    // Connections. It returns null if the launch fails, the tap fails or the top controller is not
    // a SharedConnectsVC, so callers must QVERIFY the result.
    SharedConnectsVC *openShared()
    {
        HomeVC *home = launchHome(*m_backend, "101");
        if (!home)
            return nullptr;
        QTest::mouseClick(home->btn_menu, Qt::LeftButton);
        if (!tapRowAtIndexPath(home->sliderVC->tbl_list, IndexPath::forRow(3)))
            return nullptr;
        return qobject_cast<SharedConnectsVC *>(rootNavigation()->topViewController());
    }

    HomeContactsCell *cellAt(SharedConnectsVC *list, int row)
    {
        // Yields null when the row has no cell or its cell is not a HomeContactsCell.
        return qobject_cast<HomeContactsCell *>(list->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
    }

private slots:
    void initTestCase() { m_backend = backendfixture::startBackend(); }
    void init()
    {
        // Clearing the toasts makes Toast::lastText reflect only what the current test triggers.
        Toast::clearRecent();
        QVERIFY(m_backend->state().addDemoConnections());
    }
    void cleanup()
    {
        // Terminate only when an app is running, since a test that failed before launching leaves
        // none.
        if (AppDelegate::shared())
            harness::terminate();
        // Reloading the fixture discards per-test edits such as default_profile and stored
        // connection types.
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
    }

    void rowsFollowShareTypeAndNotSharedBackOpensNothing()
    {
        SharedConnectsVC *list = openShared();
        QVERIFY(list);
        // The rows arrive from an asynchronous fetch, so the count is polled rather than read
        // once.
        QTRY_COMPARE(list->rowCount(), 4);
        harness::saveScreenshot("shared-connections");
        // The layout is checked once before the window is shown and again after, because showing
        // it changes button sizes.
        QCOMPARE(harness::textThatDoesNotFit(list->view()), QStringList());
        // Shown, the window's buttons take their polished size: the title still fits.
        list->view()->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(list->view()->window()));
        QCOMPARE(harness::textThatDoesNotFit(list->view()), QStringList());
        // Newest first: 102 (both cards, shared back friendly), 103, 204, 201 (not shared back).
        HomeContactsCell *cell = cellAt(list, 0);
        QCOMPARE(cell->lbl_title->text(), QString("Asha Rao"));
        QCOMPARE(cell->lbl_i_shared->text(), QString("I Shared"));
        QVERIFY(shown(cell->lbl_friendly) && shown(cell->lbl_business));
        QCOMPARE(imageNameOf(cell->btn_add), QString("more_img"));
        // 201 shared nothing back and sees the business card: its professional name shows.
        QCOMPARE(cellAt(list, 3)->lbl_title->text(), QString("Maya Okafor"));

        // Emptying the journal leaves only the requests caused by the tap below.
        m_backend->clearJournal();
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(3)));
        QTRY_COMPARE(Toast::lastText(), QString("Maya Okafor has to share the contact to view profile"));
        // Row 3 is 201, who shared nothing back, so the tap shows a toast and must not push a
        // profile screen.
        QCOMPARE(rootNavigation()->topViewController(), list);
        // Any endpoint whose name contains "Profile" would mean a profile fetch was started
        // anyway.
        for (const auto &call : calls(*m_backend))
            QVERIFY2(!call.first.contains("Profile"), qPrintable(call.first));

        // In select mode the same tap and the row button toggle the row.
        list->handleLongPress(nullptr);
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(3)));
        QTest::mouseClick(cellAt(list, 1)->btn_add, Qt::LeftButton);
        // The expected order, row 3 then row 1, shows that selection ids keep the order of the
        // taps.
        QCOMPARE(list->selectedConnectionIds(), (QStringList{list->connectionIdAt(3), list->connectionIdAt(1)}));
        // In select mode the row button toggles selection instead of opening the card-type popup.
        QVERIFY(!shown(list->view_popup_hide));
    }

    void changingTheCardSharedStoresItAndFetchesAgain()
    {
        // The signed-in user's default card is the business card.
        Account *account = m_backend->state().accountById("101");
        // The value 2 makes the list start with variation_id 2 and the business radio button set.
        account->record.insert("default_profile", 2);
        QVERIFY(m_backend->state().saveAccount(*account));
        SharedConnectsVC *list = openShared();
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        QCOMPARE(list->variation_id, 2);
        QCOMPARE(imageNameOf(list->btn_business), QString("radio"));

        // Row 2 is 204, following the newest-first order 102, 103, 204, 201.
        QTest::mouseClick(cellAt(list, 2)->btn_add, Qt::LeftButton); // Jonas Berg, 204
        QVERIFY(shown(list->view_popup_hide));
        harness::saveScreenshot("shared-connections-card-type");
        QTest::mouseClick(list->btn_both, Qt::LeftButton);
        QCOMPARE(imageNameOf(list->btn_both), QString("radio"));
        QCOMPARE(imageNameOf(list->btn_business), QString("untick_grey"));
        m_backend->clearJournal();
        // The OK button is found by its object name inside the popup.
        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        QTRY_VERIFY(!shown(list->view_popup_hide));
        // Exactly two requests are expected: the type change followed by a fresh fetch of the
        // list.
        QTRY_COMPARE(calls(*m_backend).size(), 2);
        // Choosing "both" sends connection_type 3 for customer 204.
        QCOMPARE(calls(*m_backend).at(0), (QPair<QString, QString>{"changeConnectionType", "customer_id=204&connection_type=3"}));
        QCOMPARE(calls(*m_backend).at(1).first, QString("getSharedConnections"));
        // The new type is stored by the backend and also becomes the app's default profile.
        QCOMPARE(m_backend->state().connections().sharedType("101", "204"), 3);
        QCOMPARE(StoreManager::shared()->set_default_profile, 3);
    }

    void eachRetryResendsItsOwnBody()
    {
        SharedConnectsVC *list = openShared();
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        // Row 3 is 201's connection, so the delete body names a real id.
        const QString deleteBody = "connection_id=" + list->connectionIdAt(3);
        // The retry paths resend whatever these fields hold, so each field gets a distinct body.
        list->str_sigle_connection_json = deleteBody;
        list->str_connection_type_json = "customer_id=204&connection_type=1";
        m_backend->clearJournal();
        // Each UpdateToken notification carries a retry tag, and the controller resends the body
        // belonging to that tag.
        NotificationCenter::defaultCenter().postNotification(TokenNotifications::UpdateToken,
                                                             RetryTags::SharedSingleConnectionDelete);
        NotificationCenter::defaultCenter().postNotification(TokenNotifications::UpdateToken,
                                                             RetryTags::SingleConnectionDelete);
        // The two requests run side by side: the order of arrival is free, and the list fetched
        // again after the first may come before the second.
        QTRY_VERIFY(calls(*m_backend).contains(
            QPair<QString, QString>{"changeConnectionType", "customer_id=204&connection_type=1"}));
        // The check uses contains rather than positions because the two requests may arrive in
        // either order.
        QTRY_VERIFY(calls(*m_backend).contains(QPair<QString, QString>{"deleteSharedConnection", deleteBody}));
    }
};

QTEST_MAIN(SharedConnectionsTest)
#include "tst_sharedconnections.moc"
