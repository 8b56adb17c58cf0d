// My Connections against the local backend: the rows by card type, opening a card, deleting one,
// several (ticks belong to people, not row numbers) and by period, and a new user who never sees
// the previous user's people.
#include "connections/ClearLinkVC.h"
#include "connections/HomeContactsCell.h"
#include "connections/ShareViewPopup.h"
#include "core/net/FormBody.h"
#include "core/ui/LayoutConstraint.h"
#include "home/HomeTestKit.h"
#include "home/SliderVC.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QLineEdit>

using namespace platform;
using namespace homekit;

namespace {

// The form fields the backend received at an endpoint, latest last.
QList<QString> bodiesOf(LocalBackend &backend, const QString &endpoint, const QString &field)
{
    // One value per request the backend logged at the endpoint, in arrival order, so a request
    // sent again shows up as two entries, as the expired-token test expects with {id, id}.
    QList<QString> values;
    for (const ReceivedRequest &request : backend.requestsTo(endpoint))
        values << request.field(field);
    return values;
}

// Whether the badge's text draws light on its coloured ground, as a person sees it.
bool drawsLightText(QLabel *badge)
{
    // grab paints the widget as it appears on screen, so the check sees the drawn text colour
    // rather than a style property.
    const QImage image = badge->grab().toImage();
    // Any single pixel with a gray level above 220 (out of 255) counts as light text; a badge with
    // no such pixel fails the check.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 220)
                return true;
    return false;
}

// qobject_cast gives null when the row has no cell or the cell is not a HomeContactsCell; callers
// that dereference it at once rely on the row being loaded.
HomeContactsCell *cellAt(ConnectionListVC *list, int row)
{
    return qobject_cast<HomeContactsCell *>(list->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
}

} // namespace

// init adds the demo connections and cleanup reloads the default fixture, so rows added, deleted
// or cleaned in one test do not carry over into the next.
class MyConnectionsTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LocalBackend> m_backend;
    // Set by openMyConnections or launchHome; the logout test returns to this screen to reach the
    // side menu again.
    HomeVC *m_home = nullptr;

    // Signs in as the customer, opens the side menu and taps its row 2 (My Connections); returns
    // null if the launch, the tap or the cast fails, so each caller QVERIFYs the result.
    ClearLinkVC *openMyConnections(const QString &customerId)
    {
        m_home = launchHome(*m_backend, customerId);
        if (!m_home)
            return nullptr;
        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        if (!tapRowAtIndexPath(m_home->sliderVC->tbl_list, IndexPath::forRow(2)))
            return nullptr;
        return qobject_cast<ClearLinkVC *>(rootNavigation()->topViewController());
    }

    // Finds the backend's id for the connection sent from one customer to another, as text; an
    // empty string when no such connection exists.
    QString idOf(const QString &from, const QString &to)
    {
        for (const Connection &connection : m_backend->state().connections().connections())
            if (connection.fromCustomerId == from && connection.toCustomerId == to)
                return QString::number(connection.id);
        return QString();
    }

private slots:
    void initTestCase() { m_backend = backendfixture::startBackend(); }
    void init()
    {
        // Clearing the recent toasts means Toast::lastText can only show a message raised by this
        // test.
        Toast::clearRecent();
        // The demo connections give customer 101 the four received rows that the tests count on.
        QVERIFY(m_backend->state().addDemoConnections());
        // The journal is emptied after setup so that bodiesOf and the endpoint lists see only
        // requests made by the test itself.
        m_backend->clearJournal();
    }
    void cleanup()
    {
        // Guarded so that cleanup still works when a test failed before any app was launched.
        if (AppDelegate::shared())
            harness::terminate();
        // Reloading the fixture undoes deletes, period clears and account edits made by the test.
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
    }

    void listTextOfTheIds_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("text");
        // The list text is "(" and a newline, then each id on its own line indented four spaces
        // with commas between them (none after the last), then ")"; with no ids only the brackets
        // remain.
        QTest::newRow("none") << QStringList{} << "(\n)";
        QTest::newRow("one") << QStringList{"12"} << "(\n    12\n)";
        QTest::newRow("two") << QStringList{"12", "15"} << "(\n    12,\n    15\n)";
        // Ids a backend should not send still travel as the list text says, encoded.
        QTest::newRow("odd ids") << QStringList{"a b", "x&y=z", QString::fromUtf8("ü😀"), "", "-._~"}
                                 << QString::fromUtf8("(\n    a b,\n    x&y=z,\n    ü😀,\n    ,\n    -._~\n)");
    }
    void listTextOfTheIds()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, text);
        // The body must equal FormBody::build's form encoding of that text under connection_ids,
        // so ids holding &, = or spaces are escaped the same way that builder escapes them.
        QCOMPARE(ConnectionListVC::connectionIdsListText(ids), text);
        // The delete's body is that text as the form value, however it is built.
        QCOMPARE(ConnectionListVC::multipleDeleteBody(ids), FormBody::build({{"connection_ids", text}}));
    }

    void rowsShowTextsAndBadgesByCardType_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("friendly");
        QTest::addColumn<bool>("business");
        // Newest first: 102 friendly, 103 business (no professional name), 204 both, 205 none.
        QTest::newRow("friendly") << 0 << "Asha Rao" << "Ash" << true << false;
        QTest::newRow("business without a professional name") << 1 << "Lee Chen" << "" << false << true;
        QTest::newRow("both") << 2 << "Jonas Berg" << "Jonas" << true << true;
        QTest::newRow("none") << 3 << "Elena Petrova" << "Lena" << false << false;
    }
    void rowsShowTextsAndBadgesByCardType()
    {
        QFETCH(int, row);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, friendly);
        QFETCH(bool, business);
        ClearLinkVC *list = openMyConnections("101");
        QVERIFY(list);
        // The list fills in after the getConnections answer arrives, so QTRY waits for the four
        // rows.
        QTRY_COMPARE(list->rowCount(), 4);
        QVERIFY(shown(list->tbl_list));
        HomeContactsCell *cell = cellAt(list, row);
        QVERIFY(cell);
        QCOMPARE(cell->lbl_title->text(), title);
        QCOMPARE(cell->lbl_sub_title->text(), subtitle);
        // Plain text format keeps a name from being read as rich-text markup.
        QCOMPARE(cell->lbl_title->textFormat(), Qt::PlainText);
        // The "Shared" label shows when either card type was shared, and stays hidden only for the
        // row with neither.
        QCOMPARE(shown(cell->lbl_i_shared), friendly || business);
        QCOMPARE(cell->lbl_i_shared->text(), QString("Shared"));
        QCOMPARE(shown(cell->lbl_friendly), friendly);
        QCOMPARE(shown(cell->lbl_business), business);
        for (QLabel *badge : {cell->lbl_friendly, cell->lbl_business})
            if (shown(badge))
                QVERIFY2(drawsLightText(badge), qPrintable(badge->text()));
        if (friendly)
            QCOMPARE(cell->lbl_friendly->x(), 140);
        if (business)
            QCOMPARE(cell->lbl_business->x(), friendly ? 140 + cell->lbl_friendly->width() + 5 : 140);
        QVERIFY(!cell->lbl_date->text().isEmpty());
        // One screenshot is saved, from the first row's run.
        if (row == 0)
            harness::saveScreenshot("my-connections");
    }

    // A business card without a picture shows the stand-in face, never the person's own photo.
    void businessRowWithoutAPictureShowsTheStandIn()
    {
        Account *lee = m_backend->state().accountById("103");
        QVERIFY(lee);
        // Giving Lee a personal photo checks that his business row does not fall back to it.
        lee->record.insert("personal_image", "profile/lee-personal.jpg");
        QVERIFY(m_backend->state().saveAccount(*lee));
        ClearLinkVC *list = openMyConnections("101");
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        QCOMPARE(cellAt(list, 1)->lbl_title->text(), QString("Lee Chen"));
        QCOMPARE(imageNameOf(cellAt(list, 1)->img_icon), QString("dummy_face.png"));
        // Row 0, Asha's friendly card, does use her personal photo.
        QVERIFY(imageNameOf(cellAt(list, 0)->img_icon).endsWith("profile/asha-personal.jpg"));
    }

    // A list answer whose "data" is no list shows as an empty list, on both lists.
    void dataThatIsNoListCountsAsEmpty_data()
    {
        // menuRow is the side-menu row to tap.
        QTest::addColumn<int>("menuRow"); // 2: My Connections, 3: Shared Connections
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("My Connections, an object") << 2 << "getConnections" << QJsonValue(QJsonObject{{"full_name", "X"}});
        QTest::newRow("My Connections, a text") << 2 << "getConnections" << QJsonValue("[]");
        QTest::newRow("Shared Connections, an object") << 3 << "getSharedConnections"
                                                       << QJsonValue(QJsonObject{{"connection_id", 1}});
        QTest::newRow("Shared Connections, a number") << 3 << "getSharedConnections" << QJsonValue(7);
    }
    void dataThatIsNoListCountsAsEmpty()
    {
        QFETCH(int, menuRow);
        QFETCH(QString, endpoint);
        QFETCH(QJsonValue, data);
        // answerOnce changes only the next reply from this endpoint; later fetches get the
        // backend's normal answer.
        m_backend->answerOnce(endpoint, BackendReply::success(data, "Success"));
        m_home = launchHome(*m_backend, "101");
        QVERIFY(m_home);
        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        QVERIFY(tapRowAtIndexPath(m_home->sliderVC->tbl_list, IndexPath::forRow(menuRow)));
        auto *list = qobject_cast<ConnectionListVC *>(rootNavigation()->topViewController());
        QVERIFY(list);
        // Both checks follow the toast: no rows in the model or the table, and the bulk-delete bar
        // stays hidden.
        QTRY_COMPARE(Toast::lastText(), QString("No connections available"));
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(list->tbl_list->numberOfRowsInSection(0), 0);
        QVERIFY(!shown(list->view_delete_contacts));
    }

    // The real expiry: the access token runs out, the list request is refused, the tokens are
    // refreshed once, and the same request goes again and fills the list; a delete refused the
    // same way goes again with its own body.
    void anExpiredTokenIsRefreshedAndTheRequestSentAgain()
    {
        m_home = launchHome(*m_backend, "101");
        QVERIFY(m_home);
        // The journal is cleared after the expiry, so the launch's own requests are not counted.
        m_backend->expireAccessToken(StoreManager::shared()->global_auth_key);
        m_backend->clearJournal();
        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        QVERIFY(tapRowAtIndexPath(m_home->sliderVC->tbl_list, IndexPath::forRow(2)));
        auto *list = qobject_cast<ClearLinkVC *>(rootNavigation()->topViewController());
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        QStringList endpoints;
        for (const ReceivedRequest &request : m_backend->journal())
            endpoints << request.endpoint;
        // The refresh happens exactly once: one getToken between the refused list request and its
        // repeat.
        QCOMPARE(endpoints, (QStringList{"getConnections", "getToken", "getConnections"}));

        // The id is read before the delete, because the rows shift afterwards.
        const QString id = list->connectionIdAt(2);
        m_backend->expireAccessToken(StoreManager::shared()->global_auth_key);
        m_backend->clearJournal();
        list->DeleteCell(cellAt(list, 2)->btn_delete);
        QTRY_VERIFY(shown(list->view_popup_hide));
        endpoints.clear();
        for (const ReceivedRequest &request : m_backend->journal())
            endpoints << request.endpoint;
        QCOMPARE(endpoints, (QStringList{"deleteConnection", "getToken", "deleteConnection"}));
        // The repeat carries the same connection_id as the refused first attempt.
        QCOMPARE(bodiesOf(*m_backend, "deleteConnection", "connection_id"), (QList<QString>{id, id}));
        // Only one of 101's four received connections is gone.
        QCOMPARE(m_backend->state().connections().receivedBy("101").size(), 3);
        // The progress overlay is gone after the repeat, not left over from the refused attempt.
        QVERIFY(!ProgressHUD::isShown(list->view()));
    }

    void tapOpensTheCardOrTheChooser()
    {
        ClearLinkVC *list = openMyConnections("101");
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        // Row 0 is Asha (102), who shared a friendly card: her card opens at once, with str_share
        // set to her customer id.
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(0)));
        ViewController *card = rootNavigation()->topViewController();
        QCOMPARE(card->storyboardIdentifier(), QString("FriendlyCardVC"));
        QCOMPARE(card->property("str_type").toString(), QString("home"));
        QCOMPARE(card->property("str_share").toString(), QString("102"));
        // It shows her card, not the user's own.
        QTRY_COMPARE(card->view()->findChild<QLabel *>("lbl_name")->text(), QString("Asha Rao"));
        rootNavigation()->popViewControllerAnimated(false);
        QTRY_COMPARE(rootNavigation()->topViewController(), list);

        // No card type: the chooser; confirming without a choice only says so.
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(3)));
        auto *chooser = list->view()->window()->findChild<ShareViewPopup *>();
        QVERIFY(chooser);
        QCOMPARE(chooser->lbl_popup_share_message_1->text(), QString("View Card"));
        QCOMPARE(chooser->lbl_popup_title->text(), QString("Please select card to view"));
        harness::saveScreenshot("my-connections-chooser");
        // Confirming without a choice only raises the toast, and the popup stays open.
        QTest::mouseClick(chooser->btn_share, Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Please select card type to view"));
        QVERIFY(shown(chooser));
        QTest::mouseClick(chooser->btn_friendly, Qt::LeftButton);
        // Tapping friendly and then business leaves only the business tick, so the two choices
        // exclude each other.
        QTest::mouseClick(chooser->btn_business, Qt::LeftButton);
        QVERIFY(chooser->img_business_tick->isVisibleTo(chooser));
        QVERIFY(!chooser->img_friendly_tick->isVisibleTo(chooser));
        QTest::mouseClick(chooser->btn_share, Qt::LeftButton);
        card = rootNavigation()->topViewController();
        QCOMPARE(card->storyboardIdentifier(), QString("BusinessCardVC"));
        // The card opens for 205, and the chooser is removed from the window afterwards.
        QCOMPARE(card->property("str_share").toString(), QString("205"));
        QTRY_VERIFY(!list->view()->window()->findChild<ShareViewPopup *>());
    }

    void swipeOpensTheDeleteButtonAndDeletesOne()
    {
        ClearLinkVC *list = openMyConnections("101");
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        const QString id = list->connectionIdAt(1);
        HomeContactsCell *cell = cellAt(list, 1);
        QWidget *back = cell->view_back;
        // A leftward drag of 100 pixels on the row's back view opens it; the list records the open
        // mark by row.
        QTest::mousePress(back, Qt::LeftButton, {}, QPoint(200, 40));
        QTest::mouseMove(back, QPoint(150, 42));
        QTest::mouseMove(back, QPoint(100, 42));
        QTest::mouseRelease(back, Qt::LeftButton, {}, QPoint(100, 42));
        QVERIFY(list->isOpen(1));
        QTRY_VERIFY(shown(cell->btn_delete));
        // QTRY waits for the cell's left constraint to reach the open offset.
        QTRY_COMPARE(cell->leftSpace_Constraint->constant(), HomeContactsCell::kOpenLeftSpace);

        // A search replaces the rows: the open button closes.
        QTest::mouseClick(cell->btn_delete, Qt::LeftButton);
        // The delete answer shows the popup before any refetch, so the backend count can be
        // checked at this point.
        QTRY_VERIFY(shown(list->view_popup_hide));
        QCOMPARE(bodiesOf(*m_backend, "deleteConnection", "connection_id"), QList<QString>{id});
        QCOMPARE(m_backend->state().connections().receivedBy("101").size(), 3);
        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        // OK fetches the list again: three rows.
        QTRY_COMPARE(list->rowCount(), 3);
        // After the refetch, the row now at index 1 is closed and shows no delete button.
        QVERIFY(!list->isOpen(1));
        QVERIFY(!shown(cellAt(list, 1)->btn_delete));
    }

    void ticksBelongToPeopleThroughASearch()
    {
        ClearLinkVC *list = openMyConnections("101");
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        // Calling the long-press handler with no gesture enters select mode directly.
        list->handleLongPress(nullptr);
        QVERIFY(shown(list->view_select_all));
        // The ids are read before the search in tick order (rows 3, 0, 2), since the multiple
        // delete sends them in that order.
        const QStringList ticked{list->connectionIdAt(3), list->connectionIdAt(0), list->connectionIdAt(2)};
        for (const int row : {3, 0, 2})
            QTest::mouseClick(cellAt(list, row)->btn_add, Qt::LeftButton);
        QCOMPARE(list->lbl_selecte_all->text(), QString("3 Selected"));
        QVERIFY(shown(list->btn_delete));

        // The search narrows the rows to one person who was not ticked: no tick moves onto her.
        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        // The expected single row for "LÉE" means the filter matches Lee Chen regardless of case
        // and the accent.
        QTest::keyClicks(list->txt_search, QString::fromUtf8("LÉE"));
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(cellAt(list, 0)->lbl_title->text(), QString("Lee Chen"));
        // isSelected takes the shown row; Lee was not ticked, so the shown row is unticked even
        // though three people are ticked.
        QVERIFY(!list->isSelected(0));
        QCOMPARE(imageNameOf(cellAt(list, 0)->btn_add), QString("untick_grey"));

        // Delete sends all three ticked people, although none of them is shown under the search.
        QTest::mouseClick(list->btn_delete, Qt::LeftButton);
        QTRY_VERIFY(shown(list->view_popup_hide));
        QCOMPARE(bodiesOf(*m_backend, "deleteMultipleConnections", "connection_ids"),
                 QList<QString>{ConnectionListVC::connectionIdsListText(ticked)});
        // Select mode ends once the delete is done.
        QVERIFY(!list->bool_select_cell);
        const QList<Connection> left = m_backend->state().connections().receivedBy("101");
        QCOMPARE(left.size(), 1);
        // Only Lee (103), the one person left unticked, remains.
        QCOMPARE(left.first().fromCustomerId, QString("103"));
    }

    // Select All under a search ticks the rows shown and no one else: a person ticked before and
    // hidden by the search is neither counted nor deleted.
    void selectAllUnderASearchTicksOnlyTheRowsShown()
    {
        // Priya (203) sends a card to 101 five hours ago, which puts her second, between Asha (one
        // hour) and Lee (two days).
        QVERIFY(m_backend->state().connections().addAt("203", "101", 1, QDateTime::currentDateTimeUtc().addSecs(-5 * 3600)));
        ClearLinkVC *list = openMyConnections("101");
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 5);
        QCOMPARE(cellAt(list, 0)->lbl_title->text(), QString("Asha Rao"));
        QCOMPARE(cellAt(list, 1)->lbl_title->text(), QString("Priya Natarajan"));
        const QString priya = list->connectionIdAt(1);
        list->handleLongPress(nullptr);
        // Asha is ticked before the search hides her.
        QTest::mouseClick(cellAt(list, 0)->btn_add, Qt::LeftButton);
        QCOMPARE(list->lbl_selecte_all->text(), QString("1 Selected"));

        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        QTest::keyClicks(list->txt_search, "pri");
        QCOMPARE(list->rowCount(), 1);
        harness::saveScreenshot("my-connections-search");
        // Select All under the search replaces Asha's tick with Priya's, so the count stays at 1.
        QTest::mouseClick(list->btn_selectAll, Qt::LeftButton);
        QCOMPARE(list->btn_selectAll->text(), QString("Unselect All"));
        QCOMPARE(list->lbl_selecte_all->text(), QString("1 Selected"));
        QCOMPARE(list->selectedConnectionIds(), QStringList{priya});

        QTest::mouseClick(list->btn_delete, Qt::LeftButton);
        QTRY_VERIFY(shown(list->view_popup_hide));
        QCOMPARE(bodiesOf(*m_backend, "deleteMultipleConnections", "connection_ids"),
                 QList<QString>{ConnectionListVC::connectionIdsListText({priya})});
        QStringList left;
        for (const Connection &connection : m_backend->state().connections().receivedBy("101"))
            left << connection.fromCustomerId;
        // Asha (102) survives even though she was ticked earlier.
        QCOMPARE(left, (QStringList{"102", "103", "204", "205"}));
    }

    // Deleting everyone a search shows, then OK: the fetch shows every row it brought, so the clear
    // button (which filters nothing again) leaves the remaining people on screen.
    void clearingTheSearchAfterADeleteShowsTheRemainingPeople()
    {
        ClearLinkVC *list = openMyConnections("101");
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        // A long press on a row starts select mode with nothing ticked.
        QWidget *back = cellAt(list, 0)->view_back;
        // The press is held until the select bar shows; that is the long press, and the release
        // afterwards ticks nothing.
        QTest::mousePress(back, Qt::LeftButton, {}, QPoint(100, 40));
        QTRY_VERIFY(shown(list->view_select_all));
        QTest::mouseRelease(back, Qt::LeftButton, {}, QPoint(100, 40));
        QCOMPARE(list->lbl_selecte_all->text(), QString("0 Selected"));

        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        // "le" matches Lee Chen and Elena Petrova.
        QTest::keyClicks(list->txt_search, "le");
        QCOMPARE(list->rowCount(), 2);
        QTest::mouseClick(list->btn_selectAll, Qt::LeftButton);
        QCOMPARE(list->lbl_selecte_all->text(), QString("2 Selected"));
        QTest::mouseClick(list->btn_delete, Qt::LeftButton);
        QTRY_VERIFY(shown(list->view_popup_hide));
        QStringList left;
        for (const Connection &connection : m_backend->state().connections().receivedBy("101"))
            left << connection.fromCustomerId;
        // Lee (103) and Elena (205) are deleted.
        QCOMPARE(left, (QStringList{"102", "204"}));

        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        // This waits for the getConnections refetch that OK triggers.
        QVERIFY(harness::waitForAnswer(*m_backend, "getConnections", list->view(), 2));
        // The search text is still there after the refetch, so the clear button shows.
        QVERIFY(shown(list->btn_clear));
        QTest::mouseClick(list->btn_clear, Qt::LeftButton);
        QCOMPARE(list->txt_search->text(), QString());
        // Clearing the search shows both remaining people from the refetch rather than an empty
        // filtered list.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->tbl_list->numberOfRowsInSection(0), 2);
        QVERIFY(shown(list->tbl_list));
        QCOMPARE(cellAt(list, 0)->lbl_title->text(), QString("Asha Rao"));
        QCOMPARE(cellAt(list, 1)->lbl_title->text(), QString("Jonas Berg"));
        QVERIFY(shown(cellAt(list, 1)));
    }

    void clearByWeekTakesTheWeeksConnections()
    {
        ClearLinkVC *list = openMyConnections("101");
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        // The clear button opens the period list.
        QTest::mouseClick(list->view()->findChild<QPushButton *>("btn_clear_link"), Qt::LeftButton);
        QVERIFY(shown(list->view_hide_clear_contacts));
        harness::saveScreenshot("my-connections-period");
        // No text in the period panel is cut off.
        QCOMPARE(harness::textThatDoesNotFit(list->view()), QStringList());
        // Period row 1 sends clean_type "2", which this test's name reads as the week.
        QVERIFY(tapRowAtIndexPath(list->tbl_clear_list, IndexPath::forRow(1)));
        QVERIFY(!shown(list->view_hide_clear_contacts));
        QTRY_VERIFY(shown(list->view_popup_hide));
        QCOMPARE(bodiesOf(*m_backend, "cleanConnections", "clean_type"), QList<QString>{"2"});
        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        // Asha (one hour old) and Lee (two days old) go; Jonas is first of the two left.
        QTRY_COMPARE(list->rowCount(), 2);
        QCOMPARE(cellAt(list, 0)->lbl_title->text(), QString("Jonas Berg"));
        // Shared ones of the week went too: those with 102 (1 hour) and 103 (2 days).
        QCOMPARE(m_backend->state().connections().sharedBy("101").size(), 2);
    }

    void aNewUserNeverSeesThePreviousUsersPeople()
    {
        ClearLinkVC *list = openMyConnections("101");
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 4);
        // Logout from the side menu empties the store's connections.
        rootNavigation()->popViewControllerAnimated(false);
        QTRY_COMPARE(rootNavigation()->topViewController(), m_home);
        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        // Row 11 of the side menu is logout.
        QVERIFY(tapRowAtIndexPath(m_home->sliderVC->tbl_list, IndexPath::forRow(11)));
        // Waiting for userDetails to leave the user defaults shows that the logout has finished.
        QTRY_VERIFY(!platform::UserDefaults::standard().hasObjectForKey("userDetails"));
        QVERIFY(StoreManager::shared()->Connections_list.isEmpty());
        harness::terminate();

        // Signed in as 102, who received one card from 101.
        list = openMyConnections("102");
        QVERIFY(list);
        // Right after 102 opens the list, before the fetch answers, no row and no stored
        // connection of 101 appear.
        QCOMPARE(list->rowCount(), 0);
        QVERIFY(StoreManager::shared()->Connections_list.isEmpty());
        // Once the fetch answers, 102 sees one row: the card received from 101.
        QTRY_COMPARE(list->rowCount(), 1);
        QCOMPARE(cellAt(list, 0)->lbl_title->text(), QString("Demo User"));
    }
};

QTEST_MAIN(MyConnectionsTest)
#include "tst_myconnections.moc"
