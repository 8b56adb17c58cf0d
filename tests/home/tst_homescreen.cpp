// The home screen's nearby list as a person uses it: the discoverable switch against the local
// backend's simulated people, the rows by the cards people allow, ticking, search, and taps.
#include "home/HomeTestKit.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"

#include <QLineEdit>

using namespace platform;
using namespace homekit;

// Each test runs against one local backend started once for the whole run. init launches the app
// signed in as customer 101 on a fresh home screen, and cleanup tears it down again, so no rows,
// ticks or channel state pass from one test to the next.
class HomeScreenTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LocalBackend> m_backend;
    // Set by init for each test and used only between init and cleanup.
    HomeVC *m_home = nullptr;

private slots:
    void initTestCase()
    {
        // The backend lives for the whole run. Only the app is relaunched per test.
        m_backend = backendfixture::startBackend();
        // Simulated people keep still: nobody's request covers the list here.
        m_backend->setSimulationDelay(600000);
    }
    void init()
    {
        // launchHome gives nullptr when the secure store writes don't finish, or when the
        // navigation's first controller is not a HomeVC. The QVERIFY below then fails the test.
        m_home = launchHome(*m_backend, "101");
        QVERIFY(m_home);
        // Later checks read Toast::lastText, so toasts from an earlier test must not count.
        Toast::clearRecent();
    }
    void cleanup()
    {
        // The channel is stopped first. harness::terminate then removes the app, so the next init
        // launches from scratch.
        AppDelegate::shared()->stopSocket();
        harness::terminate();
    }

    void switchOpensTheChannelAndListsPeopleNear()
    {
        AppDelegate *delegate = AppDelegate::shared();
        // Before the switch is on, the empty view stands where the list would be.
        QVERIFY(!shown(m_home->tbl_list));
        QVERIFY(shown(m_home->view_empty_array));
        // The position is set before the switch is flipped, so the channel asks for people around
        // the demo position.
        delegate->str_latitude = kDemoLat;
        delegate->str_longitude = kDemoLng;

        flipSwitch(m_home);
        // Connecting is asynchronous, so the check is polled rather than made once.
        QTRY_VERIFY(delegate->isSocketConnected);
        QVERIFY(shown(m_home->tbl_list));
        QCOMPARE(imageNameOf(m_home->btn_bluetooth), QString("bluetooth_white"));
        // Maya, Tomás, Priya, Jonas, Kofi and Inês stand within a kilometre; Elena does not.
        QTRY_COMPARE(m_home->array_total_list.size(), 6);
        // Sorted so the check doesn't depend on the order in which people arrive.
        QStringList ids = idsOf(m_home->array_total_list);
        ids.sort();
        QCOMPARE(ids, QStringList({"201", "202", "203", "204", "206", "207"}));
        QVERIFY(shownTitles(m_home).contains("Maya Okafor"));
        harness::saveScreenshot("home-nearby");

        // A later message replaces the person with the same id, in place.
        m_backend->state().accountById("204")->record.insert("full_name", "Jonas B. Berg");
        // Editing the backend record is enough. The next periodic message (timing set in
        // launchHome) carries the new name, and QTRY waits for it.
        QTRY_VERIFY(shownTitles(m_home).contains("Jonas B. Berg"));
        // Still six: the changed person replaced the old entry instead of being appended.
        QCOMPARE(m_home->array_total_list.size(), 6);
        QVERIFY(!shownTitles(m_home).contains("Jonas Berg"));

        // Off: the channel closes, the rows hide and are kept.
        flipSwitch(m_home);
        QTRY_VERIFY(!delegate->isSocketConnected);
        QVERIFY(!shown(m_home->tbl_list));
        // Only visibility changes when the switch goes off. The people and the count stay.
        QVERIFY(shown(m_home->view_empty_array));
        QCOMPARE(m_home->array_total_list.size(), 6);
        QCOMPARE(imageNameOf(m_home->btn_bluetooth), QString("bluetooth_grey"));

        // On again: everything is emptied at once, then filled anew.
        tickRow(m_home, 0);
        // Row 0 is ticked first so that the selection is non-empty. Both lists are checked right
        // after the click, without polling, which shows they are emptied at once.
        flipSwitch(m_home);
        QVERIFY(m_home->array_total_list.isEmpty());
        QVERIFY(m_home->array_update_list.isEmpty());
        // The refill comes from the channel, so it is polled.
        QTRY_COMPARE(m_home->array_total_list.size(), 6);
    }

    void nobodyNearShowsTheBackendsText()
    {
        // An empty list hides the rows and shows the backend's message text in the toast label.
        postNearby({});
        QVERIFY(shown(m_home->lbl_toast_message));
        QCOMPARE(m_home->lbl_toast_message->text(), QString("People near you"));
        // A message without a list changes nothing.
        postMessage("near_by_customer", QJsonObject{{"customer_info", "none"}, {"default_profile", 1}});
        // Still 3, the default postNearby sends: a message whose customer_info is not an array
        // leaves default_profile_id alone.
        QCOMPARE(m_home->default_profile_id, 3);
    }

    // badgeXs holds two x positions, friendly badge first and business badge second. -1 means that
    // badge is hidden.
    void rowsShowTheCardsThePersonAllows_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("addImage");
        QTest::addColumn<QList<int>>("badgeXs"); // friendly x, business x; -1 hidden

        // Base record for the first four rows. person() lays it over Ann's defaults.
        const QJsonObject business{{"professional_name", "Dr. Ann"}, {"designation", "Surgeon"},
                                   {"business_image", "uploads/b.jpg"}, {"personal_image", "uploads/p.jpg"}};
        // Later keys win: the row's overrides replace the base values.
        const auto with = [](QJsonObject base, const QJsonObject &more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                base.insert(it.key(), it.value());
            return base;
        };
        // share_type 2 shows the business side: professional name, designation and business photo.
        QTest::newRow("business card shared") << with(business, {{"share_type", 2}}) << "Dr. Ann" << "Surgeon"
                                              << "b.jpg" << "untick_grey" << QList<int>{-1, -1};
        // A null professional name falls back to the full name. An empty designation leaves the
        // subtitle empty.
        QTest::newRow("business without a name falls back")
            << with(business, {{"share_type", 2}, {"professional_name", QJsonValue::Null}, {"designation", ""}})
            << "Ann" << "" << "b.jpg" << "untick_grey" << QList<int>{-1, -1};
        // share_type 3 shows the friendly side: full name, nick name and personal photo.
        QTest::newRow("both shared shows the friendly side")
            << with(business, {{"share_type", 3}}) << "Ann" << "Ann nick" << "p.jpg" << "untick_grey" << QList<int>{-1, -1};
        // With nothing shared (share_type 0), default_profile 2 still picks the business side.
        QTest::newRow("nothing shared, business default")
            << with(business, {{"default_profile", 2}}) << "Dr. Ann" << "Surgeon" << "b.jpg" << "untick_grey"
            << QList<int>{-1, -1};
        // An empty personal image gives dummy_face.png.
        QTest::newRow("no photo shows the face") << QJsonObject{{"personal_image", ""}} << "Ann" << "Ann nick"
                                                 << "dummy_face.png" << "untick_grey" << QList<int>{-1, -1};
        QTest::newRow("friendly shared by me") << QJsonObject{{"connection_type", 1}} << "Ann" << "Ann nick"
                                               << "dummy_face.png" << "connected_ppl" << QList<int>{150, -1};
        // connection_type arrives as the string "2" and must act like the number 2.
        QTest::newRow("business shared by me") << QJsonObject{{"connection_type", "2"}} << "Ann" << "Ann nick"
                                               << "dummy_face.png" << "connected_ppl" << QList<int>{-1, 150};
        // With both badges shown, friendly sits at 150 and business at 150 + 64 + 5 = 219.
        QTest::newRow("both shared by me") << QJsonObject{{"connection_type", 3}} << "Ann" << "Ann nick"
                                           << "dummy_face.png" << "connected_ppl" << QList<int>{150, 150 + 64 + 5};
        QTest::newRow("request pending") << QJsonObject{{"request_pending", 1}} << "Ann" << "Ann nick"
                                         << "dummy_face.png" << "request_pending" << QList<int>{-1, -1};
    }

    void rowsShowTheCardsThePersonAllows()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, photo);
        QFETCH(QString, addImage);
        QFETCH(QList<int>, badgeXs);

        // A single person, so row 0 is always Ann.
        postNearby({person("1", "Ann", extra)});
        NewHomeCell *cell = cellAt(m_home, 0);
        QVERIFY(cell);
        QCOMPARE(cell->lbl_title->text(), title);
        QCOMPARE(cell->lbl_sub_title->text(), subtitle);
        // endsWith because the image name may carry a path before the file name. On failure the
        // actual name is printed.
        QVERIFY2(imageNameOf(cell->img_icon).endsWith(photo), qPrintable(imageNameOf(cell->img_icon)));
        QCOMPARE(imageNameOf(cell->btn_add), addImage);
        QCOMPARE(shown(cell->btn_friendly), badgeXs[0] >= 0);
        QCOMPARE(shown(cell->btn_business), badgeXs[1] >= 0);
        QCOMPARE(shown(cell->lbl_i_shared), badgeXs[0] >= 0 || badgeXs[1] >= 0);
        if (badgeXs[0] >= 0)
            QCOMPARE(cell->btn_friendly->x(), badgeXs[0]);
        if (badgeXs[1] >= 0)
            QCOMPARE(cell->btn_business->x(), badgeXs[1]);

        // Only a row that is neither connected nor pending can be ticked.
        tickRow(m_home, 0);
        // Ticking a connected_ppl or request_pending row selects nothing and keeps the share
        // button hidden.
        QCOMPARE(m_home->array_update_list.size(), addImage == "untick_grey" ? 1 : 0);
        QCOMPARE(shown(m_home->btn_share_now), addImage == "untick_grey");
    }

    void tickingTogglesByPersonAcrossUpdates()
    {
        postNearby({person("1", "Ann"), person("2", "Bob")});
        tickRow(m_home, 1);
        tickRow(m_home, 0);
        // The selection keeps tap order: Bob was ticked first.
        QCOMPARE(idsOf(m_home->array_update_list), QStringList({"2", "1"}));
        QCOMPARE(imageNameOf(cellAt(m_home, 0)->btn_add), QString("tick_green"));
        // Bob's dictionary changes; he is still ticked, and one more tap unticks him.
        postNearby({person("2", "Bobby")});
        // Ann stays at row 0 and Bob at row 1. Bob's tick follows his id "2", not his old
        // dictionary.
        QCOMPARE(imageNameOf(cellAt(m_home, 1)->btn_add), QString("tick_green"));
        tickRow(m_home, 1);
        tickRow(m_home, 0);
        // Two more taps untick both, which empties the selection and hides the share button.
        QVERIFY(m_home->array_update_list.isEmpty());
        QVERIFY(!shown(m_home->btn_share_now));
    }

    // With the search open, a new nearby list must not turn a tick onto someone else.
    void searchOpenTickActsOnThePersonShown()
    {
        postNearby({person("1", "Ann"), person("2", "Bob"), person("3", "Cára")});
        QTest::mouseClick(m_home->btn_search, Qt::LeftButton);
        QVERIFY(shown(m_home->view_search));
        QCOMPARE(m_home->btn_search->text(), QString("X"));
        // "CARA" finds "Cára": the match ignores case and the accent.
        QTest::keyClicks(m_home->txt_search, "CARA");
        QCOMPARE(shownTitles(m_home), QStringList({"Cára"}));
        QVERIFY(shown(m_home->btn_clear));
        harness::saveScreenshot("home-search");

        postNearby({person("4", "Dan"), person("1", "Ann B.")});
        // The new list is merged while the search stays applied, so row 0 is still Cára and the
        // tick lands on id 3.
        QCOMPARE(shownTitles(m_home), QStringList({"Cára"}));
        tickRow(m_home, 0);
        QCOMPARE(idsOf(m_home->array_update_list), QStringList({"3"}));
        QCOMPARE(imageNameOf(cellAt(m_home, 0)->btn_add), QString("tick_green"));

        // The clear button leaves the rows; deleting the text by editing shows the merged list.
        QTest::mouseClick(m_home->btn_clear, Qt::LeftButton);
        // Clearing by button leaves the filtered rows as they are.
        QCOMPARE(shownTitles(m_home), QStringList({"Cára"}));
        QTest::keyClicks(m_home->txt_search, "x");
        QTest::keyClick(m_home->txt_search, Qt::Key_Backspace);
        // Typing and deleting a character re-runs the filter on empty text. Ann's entry was
        // replaced in place and Dan was appended.
        QCOMPARE(shownTitles(m_home), QStringList({"Ann B.", "Bob", "Cára", "Dan"}));

        // Closing the search empties the selection.
        QTest::mouseClick(m_home->btn_search, Qt::LeftButton);
        QVERIFY(!shown(m_home->view_search));
        // Closing the search drops the tick on Cára.
        QVERIFY(m_home->array_update_list.isEmpty());
        QCOMPARE(imageNameOf(m_home->btn_search), QString("search_img"));
    }

    // The search filters the live list: people who arrive while it is open reach the rows.
    void searchFindsPeopleWhoArriveWhileItIsOpen()
    {
        postNearby({});
        QVERIFY(shown(m_home->lbl_toast_message));
        QTest::mouseClick(m_home->btn_search, Qt::LeftButton);
        postNearby({person("1", "Ann"), person("2", "Bob")});
        QCOMPARE(shownTitles(m_home), QStringList({"Ann", "Bob"}));
        // Rows arriving while the search is open hide the empty-list label.
        QVERIFY(!shown(m_home->lbl_toast_message));

        QTest::keyClicks(m_home->txt_search, "bo");
        QCOMPARE(shownTitles(m_home), QStringList({"Bob"}));
        postNearby({person("3", "Bobby"), person("4", "Dan")});
        // Bobby arrives while "bo" is typed and is shown without retyping. Dan is filtered out.
        QCOMPARE(shownTitles(m_home), QStringList({"Bob", "Bobby"}));
        // While the search is open, array_total_list holds only the filtered people.
        QCOMPARE(idsOf(m_home->array_total_list), QStringList({"2", "3"}));
        tickRow(m_home, 1);
        QCOMPARE(idsOf(m_home->array_update_list), QStringList({"3"}));
    }

    // Opening or closing the search empties the selection, and the screen shows it.
    void searchOpenedOrClosedShowsTheSelectionGone()
    {
        postNearby({person("1", "Ann"), person("2", "Bob")});
        // The same checks run twice: once opening the search, once closing it. Row 1 is ticked
        // again before each click.
        for (const char *step : {"open", "close"}) {
            tickRow(m_home, 1);
            QVERIFY(shown(m_home->btn_share_now));
            QTest::mouseClick(m_home->btn_search, Qt::LeftButton);
            QCOMPARE(shown(m_home->view_search), QByteArray(step) == "open");
            QVERIFY(m_home->array_update_list.isEmpty());
            QVERIFY2(!shown(m_home->btn_share_now), step);
            QCOMPARE(imageNameOf(cellAt(m_home, 1)->btn_add), QString("untick_grey"));
        }
    }

    void tapOnARowOpensWhatThePersonShared()
    {
        // Ann shares nothing. Bob shares his business card. Cara shares both, with is_shared given
        // as a string.
        postNearby({person("1", "Ann"), person("2", "Bob", {{"is_shared", 1}, {"share_type", 2}}),
                    person("3", "Cara", {{"is_shared", "1"}, {"share_type", 3}})});

        QVERIFY(tapRowAtIndexPath(m_home->tbl_list, IndexPath::forRow(0)));
        // An unshared person gives a toast with their full name, and nothing is pushed.
        QTRY_COMPARE(Toast::lastText(), QString("Ann has to share the contact to view profile"));

        QVERIFY(tapRowAtIndexPath(m_home->tbl_list, IndexPath::forRow(1)));
        ViewController *card = rootNavigation()->topViewController();
        QCOMPARE(card->storyboardIdentifier(), QString("BusinessCardVC"));
        QCOMPARE(card->property("str_type").toString(), QString("home"));
        QCOMPARE(card->property("str_share").toString(), QString("2"));
        // Popped without animation so the next tap lands on the home screen.
        rootNavigation()->popViewControllerAnimated(false);

        // Both cards shared: the chooser in view mode; the two choices exclude each other.
        QVERIFY(tapRowAtIndexPath(m_home->tbl_list, IndexPath::forRow(2)));
        QVERIFY(shown(m_home->view_popup_hide));
        QCOMPARE(m_home->lbl_popup_title->text(), QString("Please select card to view"));
        QCOMPARE(m_home->btn_share->text(), QString("Submit"));
        QTest::mouseClick(m_home->btn_share, Qt::LeftButton);
        // Submit with no card chosen gives a toast and keeps the chooser open.
        QTRY_COMPARE(Toast::lastText(), QString("Please select card type to view"));
        QTest::mouseClick(m_home->btn_friendly, Qt::LeftButton);
        QTest::mouseClick(m_home->btn_business, Qt::LeftButton);
        QVERIFY(shown(m_home->img_business_tick));
        // Choosing business after friendly clears the friendly tick.
        QVERIFY(!shown(m_home->img_friendly_tick));
        harness::saveScreenshot("home-view-chooser");
        QTest::mouseClick(m_home->btn_share, Qt::LeftButton);
        card = rootNavigation()->topViewController();
        QCOMPARE(card->storyboardIdentifier(), QString("BusinessCardVC"));
        // str_share 3 reaches the card for a person who shares both.
        QCOMPARE(card->property("str_share").toString(), QString("3"));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(HomeScreenTest)
#include "tst_homescreen.moc"
