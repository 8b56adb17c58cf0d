// The friendly card screen against the local backend: the own card and another person's, what
// each may write into the session, the hobby and gender rows, the status pop-up, and the fetch
// again after an editor's change or a token refresh.
#include "CardTestKit.h"
#include "cards/BusinessCardCell.h"
#include "cards/EditPersonalCardVC.h"
#include "cards/FriendlyCardVC.h"
#include "cards/GenderInterests.h"
#include "cards/GenderListCell.h"
#include "cards/MyLikeGenderCell.h"
#include "core/ui/DayWeekMonthCell.h"
#include "core/net/BackendSettings.h"
#include "core/net/RetryTags.h"
#include "core/ui/LayoutConstraint.h"
#include "core/ui/NamedImage.h"
#include "home/ChatVC.h"
#include "platform/ui/ImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace cardkit;
using platform::IndexPath;
using platform::UserDefaults;

namespace {

// The endpoint names that requestsTo and waitForAnswer look up in the backend's journal: the own
// card asks the first with an empty query, another person's card asks the second with a
// customer_id query.
const QString kOwnEndpoint = QStringLiteral("getUserPersonalProfile");
const QString kOtherEndpoint = QStringLiteral("getCustomerPersonalProfile");

// Reads each pill's button text in item order over section 0, so callers compare ordered lists;
// the callers here use it only on grids of at most ten pills, which genderGrid checks are all
// built and on screen.
QStringList pillTitles(MyLikeGenderCell *cell)
{
    QStringList titles;
    for (int item = 0; item < cell->collectionCell->numberOfItemsInSection(0); ++item)
        titles << static_cast<GenderListCell *>(cell->collectionCell->cellForItemAtIndexPath(IndexPath::forItem(item)))
                      ->btn_gender->text();
    return titles;
}

// qobject_cast gives null when the row is not a BusinessCardCell, as row 0 is when the card has
// gender interests (it is then a MyLikeGenderCell), so index 0 is only read this way for cards
// without interests.
BusinessCardCell *moreRow(FriendlyCardVC *card, int row)
{
    return qobject_cast<BusinessCardCell *>(card->more_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
}

} // namespace

// Every test runs against one LocalBackend started once; init puts the signed-in account back to
// its starting card and record, so a test that edits demo() does not change what the next one is
// served.
class FriendlyCardTest : public QObject
{
    Q_OBJECT

private:
    // Started in initTestCase and kept for the whole run; the endpoint delays, one-shot answers
    // and journal are reset per test in init and cleanup.
    std::unique_ptr<LocalBackend> m_backend;
    // Copies of account 101's card and record as the backend started, taken before any test edits
    // them and restored in init.
    QJsonObject m_seededCard;
    QJsonObject m_seededRecord;

    // Returns a reference, so inserts through it change what the backend answers on the next
    // fetch; account 101 is the one init signs in as.
    Account &demo() { return *m_backend->state().accountById("101"); }

    // Pushes the card with no customer id, which makes it fetch the own card; gives null when no
    // answer comes, so each caller QVERIFYs before using it.
    FriendlyCardVC *openOwnCard()
    {
        auto *card = pushCard<FriendlyCardVC>(QStringLiteral("FriendlyCardVC"));
        if (!waitForAnswer(*m_backend, kOwnEndpoint, card->view()))
            return nullptr;
        return card;
    }

private slots:
    // The snapshot is taken here, once, so it holds the served values rather than those left by an
    // earlier test.
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        m_seededCard = demo().personalCard;
        m_seededRecord = demo().record;
    }

    void init()
    {
        // The order matters: stored state is wiped and the account restored before sign-in, and
        // the journal and toasts are cleared after it, so requestsTo and Toast::lastText see only
        // what the test itself causes.
        harness::clearStoredState();
        demo().personalCard = m_seededCard;
        demo().record = m_seededRecord;
        // Shares are emptied so only a test that calls share sees another person's card;
        // cardNotSharedIsRefused relies on this.
        m_backend->state().connections().clear();
        launchSignedIn(*m_backend, "101");
        m_backend->clearJournal();
        platform::Toast::clearRecent();
    }

    void cleanup()
    {
        // Undoes the delay set in editOpensOnlyOnceTheOwnCardHasCome so it cannot slow later
        // tests.
        m_backend->setAnswerDelay(kOwnEndpoint, 0);
        harness::terminate();
    }

    void ownCardShowsEveryFieldAndFeedsTheEditor()
    {
        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        // A list of one empty string: exactly one own-card request, sent with no query.
        QCOMPARE(requestsTo(*m_backend, kOwnEndpoint), QStringList{QString()});
        QCOMPARE(card->lbl_name->text(), QString("Demo User"));
        QCOMPARE(card->txt_job_title->text(), QString("Demo"));
        QCOMPARE(card->txt_email->text(), QString("demo@quorvantel.test"));
        QCOMPARE(card->txt_mobile->text(), QString("+91 9876543210"));
        QCOMPARE(card->txt_location->text(), QString("Westminster, London"));
        QVERIFY(!card->btn_edit->isHidden());
        QVERIFY(card->btn_edit->isEnabled());

        // Hobbies, one row each, the separator hidden on the last only.
        QCOMPARE(card->hobby_tbl_list->numberOfRowsInSection(0), 2);
        // Hobby rows are DayWeekMonthCells; the seeded card holds two hobbies.
        auto *first = qobject_cast<DayWeekMonthCell *>(card->hobby_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));
        auto *last = qobject_cast<DayWeekMonthCell *>(card->hobby_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(1)));
        QVERIFY(first && last);
        QCOMPARE(first->lbl_title->text(), QString("Cycling"));
        QCOMPARE(last->lbl_title->text(), QString("Photography"));
        QVERIFY(!first->lbl_bottom_line->isHidden());
        QVERIFY(last->lbl_bottom_line->isHidden());

        // Gender interests 1 and 2 as pills, then the relationship rows.
        auto *genders = qobject_cast<MyLikeGenderCell *>(card->more_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));
        QVERIFY(genders);
        QCOMPARE(pillTitles(genders), QStringList({"Male", "Female"}));
        // Rows 1 and 2 are the relationship status and the open-for-relationship flag, each a
        // BusinessCardCell with a title and a value.
        QCOMPARE(moreRow(card, 1)->lbl_title->text(), QString("Relationship"));
        QCOMPARE(moreRow(card, 1)->lbl_sub_title->text(), QString("Single"));
        QCOMPARE(moreRow(card, 2)->lbl_title->text(), QString("Open for New Relationship"));
        QCOMPARE(moreRow(card, 2)->lbl_sub_title->text(), QString("No"));
        QVERIFY(moreRow(card, 2)->lbl_bottom_line->isHidden());

        // The editor's source is this card.
        StoreManager *store = StoreManager::shared();
        // The fetch fills the session's profile and model; the editor opened below reads these, so
        // its job title matches the card's nick_name.
        QVERIFY(store->global_Personal_profile);
        QCOMPARE(store->global_Personal_profile->value("nick_name").toString(), QString("Demo"));
        QCOMPARE(store->personal_profile_model->full_name, QString("Demo User"));
        harness::saveScreenshot("friendly-card-own");

        QTest::mouseClick(card->btn_edit, Qt::LeftButton);
        auto *editor = qobject_cast<EditPersonalCardVC *>(topScreen());
        QVERIFY(editor);
        QCOMPARE(editor->txt_job_title->text(), QString("Demo"));
    }

    // The own photo goes into the caches: a relative path into the user record as it came, the
    // full URL into the session and "UserPersonalImage"; a full URL leaves the record alone; no
    // photo clears only the session's.
    void ownPhotoCaches_data()
    {
        // recordPath is the expected personal_image in the stored userDetails, cachedUrl the
        // expected UserPersonalImage after the fetch.
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("recordPath");
        QTest::addColumn<QString>("cachedUrl");
        const QString base = BackendSettings::imageBase();
        QTest::newRow("relative") << "profile/demo-personal.jpg" << "profile/demo-personal.jpg"
                                  << base + "profile/demo-personal.jpg";
        // The record was seeded with old/path.jpg below; a photo that already is a full URL leaves
        // that value in place.
        QTest::newRow("full URL") << base + "profile/maya-personal.jpg" << "old/path.jpg"
                                  << base + "profile/maya-personal.jpg";
        // The path contains http, though not at its start; the expected values show it is still
        // handled as relative, with the base put in front.
        QTest::newRow("relative, naming http") << "uploads/httpd-photo.jpg" << "uploads/httpd-photo.jpg"
                                               << base + "uploads/httpd-photo.jpg";
        // No photo: the record and UserPersonalImage keep their seeded old values; only the
        // session's image is emptied (checked at 180) and the icon falls back to the placeholder.
        QTest::newRow("none") << "" << "old/path.jpg" << "http://old.example/old.jpg";
    }

    void ownPhotoCaches()
    {
        QFETCH(QString, photo);
        QFETCH(QString, recordPath);
        QFETCH(QString, cachedUrl);
        // Each cache is seeded with a distinct old value first, so every comparison shows whether
        // the fetch wrote over it.
        demo().record.insert("personal_image", photo);
        QJsonObject user = UserDefaults::standard().dictionaryForKey("userDetails");
        user.insert("personal_image", "old/path.jpg");
        UserDefaults::standard().setDictionary(user, "userDetails");
        UserDefaults::standard().setString("http://old.example/old.jpg", "UserPersonalImage");
        StoreManager::shared()->global_personal_image = "http://old.example/old.jpg";

        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        QCOMPARE(UserDefaults::standard().dictionaryForKey("userDetails").value("personal_image").toString(), recordPath);
        QCOMPARE(UserDefaults::standard().stringForKey("UserPersonalImage"), cachedUrl);
        // The session image follows cachedUrl except when there is no photo, where it becomes
        // empty rather than keeping the old URL.
        QCOMPARE(StoreManager::shared()->global_personal_image, photo.isEmpty() ? QString("") : cachedUrl);
        QCOMPARE(imageNameOf(card->img_icon), photo.isEmpty() ? QString("dummy_face.png") : cachedUrl);
    }

    // Another person's card, once shared: shown read-only, and nothing of it reaches the session
    // that the own-card editor reads.
    void otherPersonsCardNeverBecomesTheOwnCard()
    {
        // Gives account 101 a friendly share of 102's card; without it the other-card fetch is
        // refused, as in cardNotSharedIsRefused.
        m_backend->state().connections().share("102", "101", CardType::Friendly);
        FriendlyCardVC *own = openOwnCard();
        QVERIFY(own);
        StoreManager *store = StoreManager::shared();
        // Snapshots of the own card's session, record and cache values, taken before the other
        // card opens, so 209 to 213 can show it wrote none of them.
        const QJsonObject ownProfile = *store->global_Personal_profile;
        const QString ownImage = store->global_personal_image;
        const QJsonObject ownRecord = UserDefaults::standard().dictionaryForKey("userDetails");
        const QString ownCached = UserDefaults::standard().stringForKey("UserPersonalImage");

        // Passing a customer id switches the card to the other-card endpoint.
        auto *other = pushCard<FriendlyCardVC>(QStringLiteral("FriendlyCardVC"), "102");
        QVERIFY(waitForAnswer(*m_backend, kOtherEndpoint, other->view()));
        QCOMPARE(requestsTo(*m_backend, kOtherEndpoint), QStringList{"customer_id=102"});
        QCOMPARE(other->lbl_name->text(), QString("Asha Rao"));
        QCOMPARE(other->txt_mobile->text(), QString("+44 7400900123"));
        QCOMPARE(moreRow(other, 0)->lbl_title->text(), QString("I like"));
        QCOMPARE(moreRow(other, 0)->lbl_sub_title->text(), QString("None"));
        QCOMPARE(rowHeight(other->more_tbl_list, 0), 70);
        QCOMPARE(moreRow(other, 1)->lbl_sub_title->text(), QString("Married"));
        QCOMPARE(imageNameOf(other->img_icon), BackendSettings::imageBase() + "profile/asha-personal.jpg");
        QVERIFY(other->btn_edit->isHidden());

        QCOMPARE(*store->global_Personal_profile, ownProfile);
        QCOMPARE(store->personal_profile_model->full_name, QString("Demo User"));
        QCOMPARE(store->global_personal_image, ownImage);
        QCOMPARE(UserDefaults::standard().dictionaryForKey("userDetails"), ownRecord);
        QCOMPARE(UserDefaults::standard().stringForKey("UserPersonalImage"), ownCached);

        // Even called directly, Edit does not open the editor from someone else's card.
        other->EditClick(nullptr);
        // The editor screen was not pushed, so the other card stays on top.
        QCOMPARE(topScreen(), other);
    }

    // No share exists for 201, since init empties the connections; the refusal is shown as a toast
    // and nothing is filled in.
    void cardNotSharedIsRefused()
    {
        auto *other = pushCard<FriendlyCardVC>(QStringLiteral("FriendlyCardVC"), "201");
        QVERIFY(waitForAnswer(*m_backend, kOtherEndpoint, other->view()));
        QTRY_COMPARE(platform::Toast::lastText(), QString("This card has not been shared with you"));
        QCOMPARE(other->lbl_name->text(), QString());
        // Still null because no own card has been fetched in this test and init wiped the stored
        // state.
        QVERIFY(!StoreManager::shared()->global_Personal_profile);
    }

    // Edit waits for the own card: before it has come there is nothing to start the editor from.
    void editOpensOnlyOnceTheOwnCardHasCome()
    {
        // Holds back the own-card answer so Edit can be pressed while the fetch is still pending.
        m_backend->setAnswerDelay(kOwnEndpoint, 400);
        auto *card = pushCard<FriendlyCardVC>(QStringLiteral("FriendlyCardVC"));
        QVERIFY(!card->btn_edit->isHidden());
        // Both the button click and a direct EditClick are tried before the answer; neither may
        // push the editor.
        QTest::mouseClick(card->btn_edit, Qt::LeftButton);
        card->EditClick(nullptr);
        QCOMPARE(topScreen(), card);
        // Once the answer is in, the same click opens the editor.
        QVERIFY(waitForAnswer(*m_backend, kOwnEndpoint, card->view()));
        QTest::mouseClick(card->btn_edit, Qt::LeftButton);
        QVERIFY(qobject_cast<EditPersonalCardVC *>(topScreen()));
    }

    // A fetch of the own card that gets no card is shown; Edit waits, and the next appearance asks
    // again.
    void failedOwnCardFetchIsShownAndAskedAgain_data()
    {
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<QString>("shownText");
        // dropOnce gives no answer to the first request, and the card shows its own retry message.
        QTest::newRow("no answer") << true << "The card could not be loaded. Please try again.";
        // A refused answer carries a message, which is shown as the toast text unchanged.
        QTest::newRow("refused") << false << "Card unavailable";
    }

    void failedOwnCardFetchIsShownAndAskedAgain()
    {
        QFETCH(bool, noAnswer);
        QFETCH(QString, shownText);
        if (noAnswer)
            m_backend->dropOnce(kOwnEndpoint);
        else
            m_backend->answerOnce(kOwnEndpoint, false, 400001, "Card unavailable");
        auto *card = pushCard<FriendlyCardVC>(QStringLiteral("FriendlyCardVC"));
        QTRY_COMPARE(platform::Toast::lastText(), shownText);
        // The progress overlay is gone after a failure, and Edit is disabled until a card arrives.
        QVERIFY(!platform::ProgressHUD::isShown(card->view()));
        QVERIFY(!card->btn_edit->isEnabled());

        // Opening the chat and popping back makes the card appear again; because the first fetch
        // failed, it asks once more and this time gets the card.
        QTest::mouseClick(card->view_sub_header->findChild<QPushButton *>("chatButton"), Qt::LeftButton);
        rootNavigation()->popViewControllerAnimated(false);
        QTRY_COMPARE(card->lbl_name->text(), QString("Demo User"));
        QVERIFY(card->btn_edit->isEnabled());
        // Two requests: the failed one and the one on reappearing.
        QCOMPARE(requestsTo(*m_backend, kOwnEndpoint).size(), 2);

        // Fetched once, it is not asked again without a change.
        QTest::mouseClick(card->view_sub_header->findChild<QPushButton *>("chatButton"), Qt::LeftButton);
        rootNavigation()->popViewControllerAnimated(false);
        // Waits for any request the reappearance might send, so a count of two is not read too
        // early.
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(requestsTo(*m_backend, kOwnEndpoint).size(), 2);
    }

    // Row 0 grows a line of 50 per three ids (the heights by count are a table of their own); the
    // panel's constraint stays 300. Ids are texts or numbers; one outside 1 to 10 gets a pill
    // without a title.
    void genderGrid_data()
    {
        // ids holds gender ids as JSON numbers or strings; height is the expected height of row 0;
        // titles the expected pill texts in order.
        QTest::addColumn<QJsonArray>("ids");
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("titles");
        // Empty gives the plain None row of height 70 and no pills.
        QTest::newRow("none") << QJsonArray() << 70 << QStringList();
        // The height follows 50 × (count / 3 + 1) + 50 with integer division, as 370 spells out: 7
        // / 3 = 2, plus 1 gives 3 lines, 150 + 50 = 200. Id 11 is outside 1 to 10 and gets a pill
        // with an empty title.
        QTest::newRow("7, one unknown") << QJsonArray{1, 2, 3, 4, 5, 6, 11} << 200
                                        << QStringList{"Male", "Female", "Gay", "Lesbian", "Bisexual", "Queer", ""};
        // Ten ids, two of them strings: 10 / 3 = 3, plus 1 gives 4 lines, 200 + 50 = 250; the
        // strings map to the same titles as the numbers would.
        QTest::newRow("10, texts and numbers") << QJsonArray{1, "2", 3, 4, 5, 6, 7, 8, 9, "10"} << 250
                            << QStringList{"Male", "Female", "Gay", "Lesbian", "Bisexual", "Queer", "Asexual",
                                           "Hetrosexual", "Polyamorous", "Pansexual"};
    }

    void genderGrid()
    {
        QFETCH(QJsonArray, ids);
        QFETCH(int, height);
        QFETCH(QStringList, titles);
        demo().personalCard.insert("gender_interests", ids);
        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        QCOMPARE(rowHeight(card->more_tbl_list, 0), height);
        // The panel's constraint stays 300 whatever the count; only row 0 grows.
        QCOMPARE(card->moreView_HConstraints->constant(), 300.0);
        if (ids.isEmpty()) {
            QCOMPARE(moreRow(card, 0)->lbl_sub_title->text(), QString("None"));
        } else {
            auto *row = qobject_cast<MyLikeGenderCell *>(card->more_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));
            QVERIFY(row);
            QCOMPARE(pillTitles(row), titles);
            // Every pill is on screen: the row gives the grid its lines.
            QVERIFY(row->collectionCell->height() >= row->collectionCell->contentSize().height());
        }
        // Only the ten-id row scrolls the page to its end and checks the rows below the tall grid.
        if (ids.size() == 10) {
            auto *page = card->view()->findChild<QScrollArea *>("cardScroll");
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
            harness::saveScreenshot("friendly-card-ten-interests");
            // The rows under a tall grid still paint after the page has been rendered.
            harness::runQueuedWork();
            // Rows 1 and 2 must still have updates enabled after queued work runs, so they repaint
            // below the grid.
            QVERIFY(moreRow(card, 1)->updatesEnabled() && moreRow(card, 2)->updatesEnabled());
        }
    }

    void hobbyPanelHeight_data()
    {
        // hobbies is the list served as the card's hobbies; height is the expected bottom panel
        // height.
        QTest::addColumn<QJsonArray>("hobbies");
        QTest::addColumn<double>("height");
        // The two rows fit 40 plus 50 per hobby: 40 for none, 40 + 3 × 50 = 190 for three.
        QTest::newRow("none") << QJsonArray() << 40.0;
        QTest::newRow("three") << QJsonArray{"Chess", "Jazz", "Running"} << 190.0;
    }

    void hobbyPanelHeight()
    {
        QFETCH(QJsonArray, hobbies);
        QFETCH(double, height);
        demo().personalCard.insert("hobbies", hobbies);
        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        // The constraint, the row count and the panel's actual height are checked together, so a
        // constraint that is not applied to the widget also fails.
        QCOMPARE(card->bottomView_HConstraints->constant(), height);
        QCOMPARE(card->hobby_tbl_list->numberOfRowsInSection(0), int(hobbies.size()));
        QCOMPARE(card->bottom_view->height(), int(height));
    }

    // Each box is drawn round its rows, and ends with them: no empty foot under the last row.
    void boxesAreDrawnRoundTheirRows()
    {
        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        // Lets queued layout settle before the boxes are measured and captured.
        harness::runQueuedWork();
        harness::saveScreenshot("friendly-card-boxes");
        auto *page = card->view()->findChild<QScrollArea *>("cardScroll");
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        harness::saveScreenshot("friendly-card-boxes-end");
        // The box's height equals its table's content height, so there is no empty space under the
        // last row.
        QCOMPARE(card->more_view->height(), card->more_tbl_list->contentHeight());
        // borderGaps reports each gap in the drawn border; an empty list means none.
        QCOMPARE(borderGaps(card->bottom_view), QStringList());
        QCOMPARE(borderGaps(card->more_view), QStringList());
    }

    // A card of 20,000 hobbies and as many gender interests builds the rows and pills in sight
    // only, and those scrolled to as they come.
    void thousandsOfHobbiesAndInterestsBuildOnlyWhatIsInSight()
    {
        // 20,000 entries in each list; the widget bound below shows only a small part is built.
        constexpr int kEntries = 20000;
        demo().personalCard.insert("hobbies", manyEntries(kEntries, [](int i) { return QString("Hobby %1").arg(i); }));
        // The ids cycle through 1 to 10, so entry i has id 1 + i % 10.
        demo().personalCard.insert("gender_interests", manyEntries(kEntries, [](int i) { return 1 + i % 10; }));
        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        harness::runQueuedWork();
        QCOMPARE(card->hobby_tbl_list->numberOfRowsInSection(0), kEntries);
        // 20000 / 3 = 6666, plus 1 gives 6667 lines: 50 × 6667 + 50 = 333400.
        QCOMPARE(rowHeight(card->more_tbl_list, 0), 50 * (kEntries / 3 + 1) + 50);
        // Under 1000 widgets for 40,000 entries means rows and pills are built only as they come
        // into sight.
        QVERIFY2(widgetCount(card) < 1000, qPrintable(QString::number(widgetCount(card))));

        // Scrolls the hobby table to its last row; afterwards that row is built and row 0 is not.
        card->hobby_tbl_list->scrollToRowAtIndexPath(IndexPath::forRow(kEntries - 1), platform::TableView::ScrollPosition::None);
        auto *last = qobject_cast<DayWeekMonthCell *>(card->hobby_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(kEntries - 1)));
        QVERIFY(last);
        QCOMPARE(last->lbl_title->text(), QString("Hobby 19999"));
        QVERIFY(!card->hobby_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));

        auto *page = card->view()->findChild<QScrollArea *>("cardScroll");
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        auto *genders = qobject_cast<MyLikeGenderCell *>(card->more_tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));
        QVERIFY(genders);
        QCOMPARE(genders->collectionCell->numberOfItemsInSection(0), kEntries);
        auto *lastPill = qobject_cast<GenderListCell *>(genders->collectionCell->cellForItemAtIndexPath(IndexPath::forItem(kEntries - 1)));
        QVERIFY(lastPill);
        // Entry 19999 has id 1 + 19999 % 10 = 10, so its title is labels().at(9), the same index
        // as (kEntries - 1) % 10.
        QCOMPARE(lastPill->btn_gender->text(), GenderInterests::labels().at((kEntries - 1) % 10));
        // After scrolling to the end the first pill is no longer built; with 388 this shows that
        // cells scrolled away are let go, not kept.
        QVERIFY(!genders->collectionCell->cellForItemAtIndexPath(IndexPath::forItem(0)));
        QVERIFY2(widgetCount(card) < 1000, qPrintable(QString::number(widgetCount(card))));
    }

    // The two relationship rows show the card's two values apart (the texts for each value are a
    // table of their own).
    void relationshipRowsShowTheirOwnValues()
    {
        // One value is given as a string and the other as a number, so both JSON types are read.
        demo().personalCard.insert("rel_status", "1");
        demo().personalCard.insert("is_rel_open", 0);
        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        QCOMPARE(moreRow(card, 1)->lbl_sub_title->text(), QString("Married"));
        QCOMPARE(moreRow(card, 2)->lbl_sub_title->text(), QString("No"));
    }

    // The mobile row with its dial code (the texts with and without one are a table of their own).
    void mobileShowsTheDialCode()
    {
        // The dial code is stored without a plus; the card adds the plus and a space before the
        // number.
        demo().record.insert("dial_code", "91");
        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        QCOMPARE(card->txt_mobile->text(), QString("+91 9876543210"));
    }

    // An editor's change flag: one fetch when the card shows again. Hobbies that are no list keep
    // the earlier ones; gender interests that are no list empty the grid.
    void changeFlagFetchesOnceMore()
    {
        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        // Hobbies and interests are changed to comma strings instead of lists, and the nick name
        // is changed, after the first fetch, so only a second fetch can show them.
        demo().personalCard.insert("hobbies", "Cycling, Photography");
        demo().personalCard.insert("gender_interests", "1,2");
        demo().personalCard.insert("nick_name", "Dee");

        QTest::mouseClick(card->view_sub_header->findChild<QPushButton *>("chatButton"), Qt::LeftButton);
        QVERIFY(qobject_cast<ChatVC *>(topScreen()));
        // The flag is set while the chat is on top, so the card finds it when it shows again.
        StoreManager::shared()->global_update_value = true;
        rootNavigation()->popViewControllerAnimated(false);
        // The count 2 waits for the second own-card answer, not the first.
        QVERIFY(waitForAnswer(*m_backend, kOwnEndpoint, card->view(), 2));
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(requestsTo(*m_backend, kOwnEndpoint).size(), 2);
        // The card clears the flag after refetching, so a later appearance does not fetch again.
        QVERIFY(!StoreManager::shared()->global_update_value);
        // nick_name fills the job title field, as in the first test where both read the same
        // value.
        QCOMPARE(card->txt_job_title->text(), QString("Dee"));
        // The hobby string was not split; the list from the first fetch is kept.
        QCOMPARE(card->hobby_array_list, QStringList({"Cycling", "Photography"}));
        // The interests string is not a list, so the grid is emptied and row 0 falls back to the
        // None row with height 70.
        QCOMPARE(moreRow(card, 0)->lbl_sub_title->text(), QString("None"));
        QCOMPARE(rowHeight(card->more_tbl_list, 0), 70);
    }

    void statusPopUp()
    {
        FriendlyCardVC *card = openOwnCard();
        QVERIFY(card);
        auto *status = card->view_sub_header->findChild<QPushButton *>("statusButton");
        QTest::mouseClick(status, Qt::LeftButton);
        // With neither status text nor image the pop-up stays hidden and a toast says so.
        QTRY_COMPARE(platform::Toast::lastText(), QString("No status updated"));
        QVERIFY(card->view_status_popup->isHidden());

        // A status image alone is a status.
        demo().personalCard.insert("friendly_card", "profile/demo-personal.jpg");
        StoreManager::shared()->global_update_value = true;
        QTest::mouseClick(card->view_sub_header->findChild<QPushButton *>("chatButton"), Qt::LeftButton);
        rootNavigation()->popViewControllerAnimated(false);
        QVERIFY(waitForAnswer(*m_backend, kOwnEndpoint, card->view(), 2));
        // data_pop_img is set once a status image is present, and the pop-up image is the base URL
        // plus that path.
        QVERIFY(card->data_pop_img);
        QCOMPARE(imageNameOf(card->img_status_popup), BackendSettings::imageBase() + "profile/demo-personal.jpg");
        QTest::mouseClick(status, Qt::LeftButton);
        QVERIFY(!card->view_status_popup->isHidden());
        harness::saveScreenshot("friendly-card-status");
        // The close button inside the pop-up hides it again.
        QTest::mouseClick(card->view_status_popup->findChild<QPushButton *>("closeStatusButton"), Qt::LeftButton);
        QVERIFY(card->view_status_popup->isHidden());
    }

    // An expired access token: one refresh, the overlay gone, and one fetch again on the
    // "PersonalCard" tag only.
    void expiredTokenRefreshesAndFetchesOnceAgain()
    {
        // The backend rejects the session's current key, so the first own-card request fails and
        // the card must refresh the token before fetching again.
        m_backend->expireAccessToken(StoreManager::shared()->global_auth_key);
        auto *card = pushCard<FriendlyCardVC>(QStringLiteral("FriendlyCardVC"));
        // Two requests: the one rejected for the expired key and the one retried after the
        // refresh.
        QTRY_COMPARE(requestsTo(*m_backend, kOwnEndpoint).size(), 2);
        QVERIFY(waitForAnswer(*m_backend, kOwnEndpoint, card->view(), 2));
        QCOMPARE(requestsTo(*m_backend, "getToken").size(), 1);
        QVERIFY(!platform::ProgressHUD::isShown(card->view()));
        QCOMPARE(card->lbl_name->text(), QString("Demo User"));

        // An UpdateToken posted with the business card tag must not make this card fetch; only its
        // own tag triggers a retry.
        platform::NotificationCenter::defaultCenter().postNotification("UpdateToken", RetryTags::BusinessCard);
        QVERIFY(harness::backendRoundTrip());
        // Still two after a round trip, and no toast was shown.
        QCOMPARE(requestsTo(*m_backend, kOwnEndpoint).size(), 2);
        QVERIFY(platform::Toast::recentTexts().isEmpty());
    }
};

// QTEST_MAIN builds the application and runs each private slot in order, with init before and
// cleanup after every test.
QTEST_MAIN(FriendlyCardTest)
#include "tst_friendlycard.moc"
