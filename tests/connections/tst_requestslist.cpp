// The request list against the local backend: pending requests listed, ticked and answered in
// bulk, the accepted people saved to the address book, the selection bar, refusals and retries.
#include "../cards/CardTestKit.h"
#include "connections/RequestsListCell.h"
#include "connections/RequestsListVC.h"
#include "core/net/RetryTags.h"
#include "core/ui/NamedImage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ContactStore.h"
#include "platform/services/ContactsAccess.h"
#include "platform/ui/Toast.h"
#include "support/TextFit.h"
#include "support/Waiting.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrlQuery>

using namespace platform;
using namespace cardkit;

namespace {

// The "FN" lines of the contacts saved so far, sorted.
QStringList savedNames()
{
    // Contacts are written on worker threads of the global pool, so waiting for the pool first
    // puts every save started by the last answer on disk before the folder is read.
    QThreadPool::globalInstance()->waitForDone();
    QStringList names;
    const QDir folder(ContactStore::addressBookFolder());
    // Only files ending in .vcf are read, and a file that cannot be opened is skipped, so a card
    // that was never written shows up as a missing name in the comparison.
    for (const QString &name : folder.entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Each line is split on LF alone, so the CR of a CRLF ending stays at the end and is
        // removed by trimmed() after the three-character "FN:" prefix is cut off.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith("FN:"))
                names << QString::fromUtf8(line.mid(3)).trimmed();
    }
    // Sorting makes the result independent of directory order: Tomás's card listed first still
    // gives {"Asha Rao", "Tomás Rivera"}.
    names.sort();
    return names;
}

} // namespace

// Each slot runs against one backend started once; init reloads its fixture, adds three requests
// to user 101 and launches signed in, so every test starts from the same three pending rows and an
// empty address book.
class RequestsListTest : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and kept for every test; its data and journals are reset in
    // init.
    std::unique_ptr<LocalBackend> m_backend;
    // Replaced in init, which deletes the previous folder, so contacts saved by one test never
    // reach the next.
    std::unique_ptr<QTemporaryDir> m_book;
    // Set by openScreen and not owned here; cleanup drops it after the app is terminated.
    RequestsListVC *m_screen = nullptr;
    // The tests pair row numbers with these positions, so the id expected for row 2 is
    // m_ids.at(2).
    QList<qint64> m_ids; // the pending requests to the user, oldest first: Asha, Maya, Tomás

    RequestsListCell *cellAt(int row) const
    {
        // Can be null while the row's cell is not laid out yet, which is why callers wait with
        // QTRY before using it.
        return qobject_cast<RequestsListCell *>(m_screen->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
    }
    void tick(int row)
    {
        // The rows arrive only after the fetch answer, so the click waits until the table has a
        // visible cell for the row.
        QTRY_VERIFY(cellAt(row) && cellAt(row)->isVisible());
        // The check button toggles, so ticking a ticked row unticks it, as selectionBar relies on.
        QTest::mouseClick(cellAt(row)->btn_check, Qt::LeftButton);
    }
    QStringList bodiesTo(const QString &endpoint) const
    {
        QStringList bodies;
        // The "data" field of every request the backend journaled for the endpoint, in arrival
        // order, so a resubmitted answer gives two entries.
        for (const ReceivedRequest &request : m_backend->requestsTo(endpoint))
            bodies << request.field(QStringLiteral("data"));
        return bodies;
    }
    // Ids go into request bodies as quoted strings, so expected JSON is built from this text form.
    QString idText(int index) const { return QString::number(m_ids.at(index)); }
    void openScreen()
    {
        m_screen = pushCard<RequestsListVC>(QStringLiteral("RequestsListVC"));
        // The screen fetches connectionRequests when it opens; waiting for that answer means the
        // rows are loaded before any test ticks.
        QVERIFY(waitForAnswer(*m_backend, QStringLiteral("connectionRequests"), m_screen->view()));
    }
    void checkSelectionBar(int count, const QString &button)
    {
        // The label, the button title, the all_select flag and the size of temp_array are checked
        // together, so changing one without the others fails here.
        QCOMPARE(m_screen->lbl_selected->text(), QStringLiteral("%1 Selected").arg(count));
        QCOMPARE(m_screen->btn_select->text(), button);
        QCOMPARE(m_screen->all_select, button == QLatin1String("Unselect All"));
        QCOMPARE(m_screen->temp_array.size(), count);
    }
    bool listShown() const
    {
        // The list counts as shown only when the table and both bars are visible; the refused and
        // empty cases hide all three.
        return !m_screen->tbl_list->isHidden() && !m_screen->view_top->isHidden() && !m_screen->view_bottom->isHidden();
    }

private slots:
    void initTestCase() { m_backend = backendfixture::startBackend(); }

    void init()
    {
        // Reloading the fixture drops requests added or answered by an earlier test before the
        // three new ones are added.
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
        ConnectionBook &book = m_backend->state().connections();
        // Three requests to user 101 from 102, 201 and 202, one per card type; the returned ids
        // fill m_ids in that order.
        m_ids = {book.addRequest("102", "101", CardType::Business).id, book.addRequest("201", "101", CardType::Friendly).id,
                 book.addRequest("202", "101", CardType::Both).id};
        // Cleared after the setup, so bodiesTo and request counts see only the test's own traffic.
        m_backend->clearJournal();
        m_backend->clearLiveJournal();
        harness::clearStoredState();
        m_book = std::make_unique<QTemporaryDir>();
        // Points the address book at a path inside the temporary folder, which savedNames then
        // reads through ContactStore.
        qputenv("QUORVANTEL_ADDRESS_BOOK", m_book->filePath("book").toUtf8());
        // Access is granted up front, so an accept saves at once without an access prompt.
        ContactsAccess::shared().setStatus(ContactsAccess::Status::Authorized);
        launchSignedIn(*m_backend, "101");
        // Cleared last, so toasts shown during launch cannot satisfy a later Toast::lastText
        // check.
        Toast::clearRecent();
    }

    void cleanup()
    {
        // Pending contact saves finish before the app is torn down and the address-book variable
        // is removed.
        QThreadPool::globalInstance()->waitForDone();
        harness::terminate();
        m_screen = nullptr;
        qunsetenv("QUORVANTEL_ADDRESS_BOOK");
    }

    // Rows 2 and 0 ticked in that order: their ids go in that order, those two people are saved,
    // and both leave the list here and the overlay's list.
    void acceptSavesTheTickedPeopleAndRemovesThemEverywhere()
    {
        // The same requests also came in live, for the overlay.
        QList<QJsonObject> &live = StoreManager::shared()->global_requests_list;
        // Each live row uses the id of a listed request, so the test can see which ones an answer
        // removes from the overlay's list.
        for (int i = 0; i < 3; ++i)
            live << QJsonObject{{"request_id", m_ids.at(i)}, {"full_name", QString("live %1").arg(i)}};

        openScreen();
        QCOMPARE(StoreManager::shared()->Requests_list.size(), 3);
        QVERIFY(listShown());
        QCOMPARE(cellAt(0)->lbl_title->text(), QString("Asha Rao"));
        QCOMPARE(cellAt(0)->lbl_title->textFormat(), Qt::PlainText);
        QCOMPARE(imageNameOf(cellAt(0)->btn_check), QString("untick_grey"));
        // Row 2 is ticked before row 0, and the accept body lists its id first: ids follow tick
        // order, not row order.
        tick(2);
        tick(0);
        QCOMPARE(imageNameOf(cellAt(0)->btn_check), QString("tick_green"));
        checkSelectionBar(2, "Select All");
        harness::saveScreenshot("requests-list-ticked");
        QVERIFY2(harness::textThatDoesNotFit(m_screen->view()).isEmpty(),
                 qPrintable(harness::textThatDoesNotFit(m_screen->view()).join('\n')));
        // The answers fill the bar's height: targets a finger can hit.
        for (QPushButton *answer : {m_screen->btn_accept, m_screen->btn_reject, m_screen->btn_send})
            QVERIFY2(answer->height() >= m_screen->view_bottom->height() - 16, qPrintable(answer->objectName()));

        QTest::mouseClick(m_screen->btn_accept, Qt::LeftButton);
        // Waited for because the accept completes asynchronously after the click.
        QTRY_COMPARE(Toast::lastText(), QString("Requests accepted"));
        QCOMPARE(bodiesTo("acceptRequests"),
                 QStringList{QString("{\"request_ids\":[\"%1\",\"%2\"]}").arg(idText(2), idText(0))});
        // Only the accepted rows 0 and 2, sent by 102 and 202, are saved; Maya is not.
        QCOMPARE(savedNames(), (QStringList{"Asha Rao", "Tomás Rivera"}));
        // Only Maya is left, and the overlay can no longer offer the two answered.
        QCOMPARE(StoreManager::shared()->Requests_list.size(), 1);
        QCOMPARE(StoreManager::shared()->Requests_list.at(0)->full_name, QString("Maya Okafor"));
        // Of the three live rows, the two accepted ids are removed and Maya's remains.
        QCOMPARE(live.size(), 1);
        QCOMPARE(live.at(0).value("request_id").toInteger(), m_ids.at(1));
        // The selection, its label and Select All start again together.
        checkSelectionBar(0, "Select All");
        // The table is rebuilt after the answer; once row 0 exists again it holds Maya and is
        // unticked.
        QTRY_VERIFY(cellAt(0));
        QCOMPARE(imageNameOf(cellAt(0)->btn_check), QString("untick_grey"));
    }

    // A backend whose list rows carry only "req_id": the answered request still leaves the
    // overlay's list, which names it "request_id", and a live row without an id stays.
    void theOverlayLosesTheAnsweredRequestByItsListId()
    {
        QList<QJsonObject> &live = StoreManager::shared()->global_requests_list;
        const QJsonObject withoutId{{"full_name", "no id"}};
        live << QJsonObject{{"request_id", m_ids.at(0)}, {"full_name", "Asha live"}} << withoutId
             << QJsonObject{{"request_id", m_ids.at(1)}, {"full_name", "Maya live"}};
        // These rows carry "req_id" as a string, while the live rows use a numeric "request_id",
        // so removal has to match across both key names and both types.
        QJsonArray rows;
        for (int i = 0; i < 2; ++i)
            rows.append(QJsonObject{{"req_id", idText(i)}, {"full_name", i == 0 ? "Asha Rao" : "Maya Okafor"},
                                    {"personal_image", ""}, {"connection_type", "1"}});
        // Replaces only the next connectionRequests answer, so these two rows are what the screen
        // loads.
        m_backend->answerOnce("connectionRequests", BackendReply::success(rows, "Success"));
        openScreen();
        QCOMPARE(StoreManager::shared()->Requests_list.size(), 2);
        tick(0);
        QTest::mouseClick(m_screen->btn_reject, Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Requests deleted"));
        // A delete sends its ids under "ids", not "request_ids".
        QCOMPARE(bodiesTo("deleteRequests"), QStringList{QString("{\"ids\":[\"%1\"]}").arg(idText(0))});
        QCOMPARE(live.size(), 2);
        // The row with no id is kept and stays at its place ahead of Maya's.
        QCOMPARE(live.at(0), withoutId);
        QCOMPARE(live.at(1).value("request_id").toInteger(), m_ids.at(1));
    }

    // Each row names the bottom-bar button by object name, the endpoint it posts to, the body key
    // for the ids and the toast that follows.
    void otherAnswersSaveNobody_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("delete") << "btn_reject" << "deleteRequests" << "ids" << "Requests deleted";
        QTest::newRow("accept and send back") << "btn_send" << "acceptAndSendMultipleRequests" << "request_ids"
                                              << "Requests accepted and your card sent";
    }
    void otherAnswersSaveNobody()
    {
        QFETCH(QString, button);
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        QFETCH(QString, message);
        openScreen();
        tick(1);
        QTest::mouseClick(m_screen->view_bottom->findChild<QPushButton *>(button), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), message);
        QCOMPARE(bodiesTo(endpoint), QStringList{QString("{\"%1\":[\"%2\"]}").arg(key, idText(1))});
        // The backend no longer holds request 1, so the answer reached it.
        QVERIFY(!m_backend->state().connections().request(m_ids.at(1)));
        QCOMPARE(StoreManager::shared()->Requests_list.size(), 2);
        // Neither a delete nor an accept-and-send-back saves anyone.
        QVERIFY(savedNames().isEmpty());
    }

    void theLastAnswerHidesTheList()
    {
        openScreen();
        // Select All with nothing ticked ticks all three rows, so the reject answers every
        // request.
        QTest::mouseClick(m_screen->btn_select, Qt::LeftButton);
        QTest::mouseClick(m_screen->btn_reject, Qt::LeftButton);
        // The empty list's toast, then the answer's message.
        QTRY_COMPARE(Toast::recentTexts().mid(Toast::recentTexts().size() - 2),
                     (QStringList{"No conenctions available", "Requests deleted"}));
        QVERIFY(m_screen->tbl_list->isHidden() && m_screen->view_top->isHidden() && m_screen->view_bottom->isHidden());
        checkSelectionBar(0, "Select All");
        // Every request to the user is gone from the backend.
        QVERIFY(m_backend->state().connections().requests().isEmpty());
    }

    void selectionBar()
    {
        openScreen();
        checkSelectionBar(0, "Select All");
        // Ticking every row by hand is "all"; unticking one is not.
        tick(0);
        tick(1);
        tick(2);
        checkSelectionBar(3, "Unselect All");
        tick(1);
        checkSelectionBar(2, "Select All");
        // One ticked, then Select All: every row once, in order.
        tick(0);
        // Ticks 0, 1, 2, then 1 and 0 again, leave only row 2; temp_array holds row numbers as
        // text, not request ids.
        QCOMPARE(m_screen->temp_array, QStringList{"2"});
        QTest::mouseClick(m_screen->btn_select, Qt::LeftButton);
        // Select All rebuilds the array rather than appending, so row 2 is listed only once.
        QCOMPARE(m_screen->temp_array, (QStringList{"0", "1", "2"}));
        checkSelectionBar(3, "Unselect All");
        QTest::mouseClick(m_screen->btn_select, Qt::LeftButton);
        checkSelectionBar(0, "Select All");
    }

    void nothingTickedSendsNothing()
    {
        openScreen();
        QTest::mouseClick(m_screen->btn_accept, Qt::LeftButton);
        // With nothing ticked the click shows this toast and nothing is posted.
        QTRY_COMPARE(Toast::lastText(), QString("Please select requests"));
        QVERIFY(bodiesTo("acceptRequests").isEmpty());
    }

    // A refetch replaces the rows a selection named, so it starts the selection again.
    void aFetchClearsTheSelection()
    {
        openScreen();
        tick(0);
        tick(1);
        // The token update carries a retry tag; RequestList makes this screen fetch again.
        NotificationCenter::defaultCenter().postNotification(TokenNotifications::UpdateToken, RetryTags::RequestList);
        // The 2 waits for the second connectionRequests answer, the first being the one from
        // opening.
        QVERIFY(waitForAnswer(*m_backend, QStringLiteral("connectionRequests"), m_screen->view(), 2));
        checkSelectionBar(0, "Select All");
        // Another screen's tag does nothing.
        NotificationCenter::defaultCenter().postNotification(TokenNotifications::UpdateToken, RetryTags::FAQ);
        // The round trip gives any request the FAQ tag might start time to arrive before the count
        // is checked.
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(requestsTo(*m_backend, "connectionRequests").size(), 2);
    }

    void refusedOrEmptyFetchHidesTheList_data()
    {
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << false << "Server is busy";
        // The fault's "data" is an object, not a list: no requests.
        QTest::newRow("data not a list") << true << "No conenctions available";
    }
    void refusedOrEmptyFetchHidesTheList()
    {
        QFETCH(bool, status);
        QFETCH(QString, toast);
        // A false status answers with code 400001 and its message is shown; a true status answers
        // 200, and the message is not shown because the data holds no list.
        m_backend->answerOnce("connectionRequests", status, status ? 200 : 400001, "Server is busy");
        openScreen();
        QTRY_COMPARE(Toast::lastText(), toast);
        QVERIFY(m_screen->tbl_list->isHidden() && m_screen->view_top->isHidden() && m_screen->view_bottom->isHidden());
        // The progress indicator is closed on both paths.
        QVERIFY(!ProgressHUD::isShown(m_screen->view()));
        harness::saveScreenshot(status ? "requests-list-empty" : "requests-list-refused");
    }

    // An expired token: refreshed, then the submit is built again from the selection of that moment.
    void expiredSubmitIsSentAgainAfterTheRefresh()
    {
        openScreen();
        tick(0);
        // Only this first submit gets the expired-token code 410000.
        m_backend->answerOnce("acceptRequests", false, 410000, "Token expired");
        QTest::mouseClick(m_screen->btn_accept, Qt::LeftButton);
        // The second body is the resubmit after the token refresh; the ten-second limit leaves
        // time for the refresh round trip.
        QTRY_COMPARE_WITH_TIMEOUT(bodiesTo("acceptRequests").size(), 2, 10000);
        // The resubmit carries row 0's id, built again from the selection, which still holds only
        // that row.
        QCOMPARE(bodiesTo("acceptRequests").at(1), QString("{\"request_ids\":[\"%1\"]}").arg(idText(0)));
        QTRY_COMPARE(Toast::lastText(), QString("Requests accepted"));
        QVERIFY(!ProgressHUD::isShown(m_screen->view()));
    }
};

QTEST_MAIN(RequestsListTest)
#include "tst_requestslist.moc"
