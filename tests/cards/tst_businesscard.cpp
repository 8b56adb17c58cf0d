// The business card screen against the local backend: the own card and another person's, the
// experience rows, the card-image panel, and the fetch again after a token refresh.
#include "CardTestKit.h"
#include "cards/BusinessCardCell.h"
#include "cards/BusinessCardVC.h"
#include "cards/EditBusinessCardVC.h"
#include "core/net/BackendSettings.h"
#include "core/net/RetryTags.h"
#include "core/ui/LayoutConstraint.h"
#include "core/ui/NamedImage.h"
#include "platform/ui/ImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace cardkit;
using platform::IndexPath;
using platform::UserDefaults;

namespace {

// The own card comes from the first endpoint; another person's card comes from the second, asked
// with that person's customer_id.
const QString kOwnEndpoint = QStringLiteral("getBusinessProfile");
const QString kOtherEndpoint = QStringLiteral("getCustomerBusinessProfile");

// The cell at index in the card's table, or null for a row the table has not built, such as row 0
// after scrolling to the end of a long card.
BusinessCardCell *row(BusinessCardVC *card, int index)
{
    return qobject_cast<BusinessCardCell *>(card->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(index)));
}

} // namespace

// One backend serves the whole suite; each case starts from stored state cleared, the seeded card
// put back and a freshly launched, signed-in app.
class BusinessCardTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;
    // A copy of account 101's seeded card, taken once, so that init can undo what a case inserted
    // into it.
    QJsonObject m_seededCard;

    // Dereferences the lookup at once, so account "101" must be among the seeded accounts.
    Account &demo() { return *m_backend->state().accountById("101"); }

    // Pushed without another customer, so the screen fetches the own card; null if no answer is
    // shown in time, which each caller checks with QVERIFY.
    BusinessCardVC *openOwnCard()
    {
        auto *card = pushCard<BusinessCardVC>(QStringLiteral("BusinessCardVC"));
        return waitForAnswer(*m_backend, kOwnEndpoint, card->view()) ? card : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        // Must follow the start: demo() reads the backend's state.
        m_seededCard = demo().businessCard;
    }

    void init()
    {
        harness::clearStoredState();
        demo().businessCard = m_seededCard;
        // Shares made by an earlier case would otherwise still open or refuse cards here.
        m_backend->state().connections().clear();
        launchSignedIn(*m_backend, "101");
        // Cleared after the launch, so requestsTo counts only the requests this case makes, not
        // those of the start-up.
        m_backend->clearJournal();
        // Toast checks then see only the toasts this case raised.
        platform::Toast::clearRecent();
    }

    void cleanup() { harness::terminate(); }

    void ownCardShowsEveryFieldAndCachesThePhoto()
    {
        BusinessCardVC *card = openOwnCard();
        QVERIFY(card);
        QCOMPARE(card->lbl_name->text(), QString("Demo User"));
        QCOMPARE(card->txt_job_title->text(), QString("Product Manager"));
        QCOMPARE(card->txt_email->text(), QString("demo.user@work.quorvantel.test"));
        QCOMPARE(card->txt_mobile->text(), QString("+44 7400900101"));
        QCOMPARE(card->txt_location->text(), QString("Westminster, London"));
        QCOMPARE(row(card, 0)->lbl_title->text(), QString("Quorvantel Demo Ltd"));
        QCOMPARE(row(card, 0)->lbl_sub_title->text(), QString("3 year(s)"));
        QVERIFY(!card->btn_edit->isHidden());

        // The record keeps the relative value; the store, the defaults and the image view hold it
        // joined to the image base.
        const QString url = BackendSettings::imageBase() + "business/demo-business.jpg";
        QCOMPARE(UserDefaults::standard().dictionaryForKey("userDetails").value("business_image").toString(),
                 QString("business/demo-business.jpg"));
        QCOMPARE(StoreManager::shared()->global_business_image, url);
        QCOMPARE(UserDefaults::standard().stringForKey("UserBusinessImage"), url);
        QCOMPARE(imageNameOf(card->img_icon), url);
        QCOMPARE(StoreManager::shared()->global_Business_profile->value("designation").toString(),
                 QString("Product Manager"));
        harness::saveScreenshot("business-card-own");

        QTest::mouseClick(card->btn_edit, Qt::LeftButton);
        QVERIFY(qobject_cast<EditBusinessCardVC *>(topScreen()));
    }

    // Asha shared her business card: no professional name, no experience, no photo. Nothing of
    // it reaches the session the own-card editor reads.
    void otherPersonsCardNeverBecomesTheOwnCard()
    {
        // Account 102's business card is shared with 101, the signed-in account.
        m_backend->state().connections().share("102", "101", CardType::Business);
        BusinessCardVC *own = openOwnCard();
        QVERIFY(own);
        StoreManager *store = StoreManager::shared();
        // The own card's session values are taken before the other card opens and compared after
        // it, so any write the other card makes shows.
        const QJsonObject ownProfile = *store->global_Business_profile;
        const QJsonObject ownRecord = UserDefaults::standard().dictionaryForKey("userDetails");
        const QString ownImage = store->global_business_image;

        auto *other = pushCard<BusinessCardVC>(QStringLiteral("BusinessCardVC"), "102");
        QVERIFY(waitForAnswer(*m_backend, kOtherEndpoint, other->view()));
        QCOMPARE(requestsTo(*m_backend, kOtherEndpoint), QStringList{"customer_id=102"});
        QCOMPARE(other->lbl_name->text(), QString("Asha Rao"));
        QVERIFY(other->btn_edit->isHidden());
        QCOMPARE(imageNameOf(other->img_icon), QString("dummy_face.png"));

        // No experience: one row, its title hidden, the text centred.
        QCOMPARE(other->tbl_list->numberOfRowsInSection(0), 1);
        QVERIFY(row(other, 0)->lbl_title->isHidden());
        QCOMPARE(row(other, 0)->lbl_sub_title->text(), QString("No work experience"));
        QCOMPARE(row(other, 0)->lbl_sub_title->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // One row of 60 plus 40: 100, the same rule as 160 for two rows.
        QCOMPARE(other->bottomView_HConstraints->constant(), 100.0);

        QCOMPARE(*store->global_Business_profile, ownProfile);
        QCOMPARE(store->business_profile_model->designation, QString("Product Manager"));
        QCOMPARE(store->global_business_image, ownImage);
        QCOMPARE(UserDefaults::standard().dictionaryForKey("userDetails"), ownRecord);
        // Called directly since the button is hidden: no editor is pushed, the other card stays on
        // top.
        other->EditClick(nullptr);
        QCOMPARE(topScreen(), other);
    }

    void friendlyShareDoesNotOpenTheBusinessCard()
    {
        // Only the friendly card is shared: the fetch is still made, but the answer shows a toast
        // and fills in no field.
        m_backend->state().connections().share("102", "101", CardType::Friendly);
        auto *other = pushCard<BusinessCardVC>(QStringLiteral("BusinessCardVC"), "102");
        QVERIFY(waitForAnswer(*m_backend, kOtherEndpoint, other->view()));
        QTRY_COMPARE(platform::Toast::lastText(), QString("This card has not been shared with you"));
        QCOMPARE(other->lbl_name->text(), QString());
    }

    // The durations come once as the string "0" and once as the number 4, and both show; with the
    // professional name and dial code empty, the name falls back to the account's and the mobile
    // has no "+44 " before it.
    void twoEntriesAndAZeroDuration()
    {
        demo().businessCard.insert("experience", QJsonArray{
            QJsonObject{{"company_name", "Northwind"}, {"designation", "Lead"}, {"duration", "0"}},
            QJsonObject{{"company_name", "Contoso"}, {"designation", "Analyst"}, {"duration", 4}}});
        demo().businessCard.insert("professional_name", "");
        demo().businessCard.insert("business_dial_code", "");
        BusinessCardVC *card = openOwnCard();
        QVERIFY(card);
        QCOMPARE(card->lbl_name->text(), QString("Demo User"));
        QCOMPARE(card->txt_mobile->text(), QString("7400900101"));
        QCOMPARE(card->tbl_list->numberOfRowsInSection(0), 2);
        QCOMPARE(row(card, 0)->lbl_sub_title->text(), QString("0 year(s)"));
        QCOMPARE(row(card, 1)->lbl_title->text(), QString("Contoso"));
        QCOMPARE(row(card, 1)->lbl_sub_title->text(), QString("4 year(s)"));
        QVERIFY(!row(card, 0)->lbl_bottom_line->isHidden());
        // Only the last row hides its dividing line.
        QVERIFY(row(card, 1)->lbl_bottom_line->isHidden());
        // Two rows of 60 plus 40: 160.
        QCOMPARE(card->bottomView_HConstraints->constant(), 160.0);
    }

    // The experience box is drawn round its rows, with and without entries.
    void experienceBoxIsDrawnRoundItsRows_data()
    {
        QTest::addColumn<QJsonArray>("experience");
        QTest::newRow("none") << QJsonArray();
        QTest::newRow("two") << QJsonArray{QJsonObject{{"company_name", "Northwind"}, {"duration", "2"}},
                                           QJsonObject{{"company_name", "Contoso"}, {"duration", "4"}}};
    }

    void experienceBoxIsDrawnRoundItsRows()
    {
        QFETCH(QJsonArray, experience);
        demo().businessCard.insert("experience", experience);
        BusinessCardVC *card = openOwnCard();
        QVERIFY(card);
        // Runs the work queued after the answer, so the box is drawn and measured as it ends up.
        harness::runQueuedWork();
        // An empty list means the border shows at the left, right and foot.
        QCOMPARE(borderGaps(card->bottom_view), QStringList());
        // bottom() is the table's last pixel row, so the box must end exactly one past it: it
        // encloses every row and no more.
        QCOMPARE(card->bottom_view->height(), card->tbl_list->geometry().bottom() + 1);
    }

    // A card of 20,000 entries (about 600 KB) builds the rows in sight only, and those scrolled
    // to as they come.
    void thousandsOfEntriesBuildOnlyTheRowsInSight()
    {
        constexpr int kEntries = 20000;
        demo().businessCard.insert("experience", manyEntries(kEntries, [](int i) {
            return QJsonObject{{"company_name", QString("Company %1").arg(i)}, {"designation", "Engineer"},
                               {"duration", QString::number(1 + i % 30)}};
        }));
        BusinessCardVC *card = openOwnCard();
        QVERIFY(card);
        harness::runQueuedWork();
        QCOMPARE(card->tbl_list->numberOfRowsInSection(0), kEntries);
        // 60 per row plus 40: 20,000 rows give 1,200,040.
        QCOMPARE(card->bottomView_HConstraints->constant(), 60.0 * kEntries + 40);
        QCOMPARE(card->bottom_view->height(), 60 * kEntries + 40);
        // Far fewer widgets than rows: only the rows in sight have cells.
        QVERIFY2(widgetCount(card) < 1000, qPrintable(QString::number(widgetCount(card))));

        // Scrolling to the last row builds its cell and drops row 0's, so the widget count stays
        // under the same bound.
        card->tbl_list->scrollToRowAtIndexPath(IndexPath::forRow(kEntries - 1), platform::TableView::ScrollPosition::None);
        QVERIFY(row(card, kEntries - 1));
        QCOMPARE(row(card, kEntries - 1)->lbl_title->text(), QString("Company 19999"));
        QVERIFY(row(card, kEntries - 1)->lbl_bottom_line->isHidden());
        QVERIFY(!row(card, 0));
        QVERIFY2(widgetCount(card) < 1000, qPrintable(QString::number(widgetCount(card))));
    }

    // The card image: none hides the panel; one shows it, and the viewer gets its URL (the URL of
    // each kind of value is a table of its own).
    void cardImagePanel_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url");
        const QString base = BackendSettings::imageBase();
        // An empty value hides the panel, leaves the URL empty and sets both the height constraint
        // and the panel's height to 0; a value gives 180.
        QTest::newRow("none") << "" << "";
        QTest::newRow("relative") << "business/maya-business.jpg" << base + "business/maya-business.jpg";
    }

    void cardImagePanel()
    {
        QFETCH(QString, value);
        QFETCH(QString, url);
        demo().businessCard.insert("business_card", value);
        BusinessCardVC *card = openOwnCard();
        QVERIFY(card);
        QCOMPARE(card->str_business_card_url, url);
        QCOMPARE(card->view_businessCard->isHidden(), url.isEmpty());
        QCOMPARE(card->CardView_HConstraints->constant(), url.isEmpty() ? 0.0 : 180.0);
        QCOMPARE(card->view_businessCard->height(), url.isEmpty() ? 0 : 180);
        if (url.isEmpty())
            return;
        harness::saveScreenshot("business-card-image");
        // Tapping the image pushes a viewer that is given the URL in its str_img_url property.
        QTest::mouseClick(card->img_businessCard, Qt::LeftButton);
        platform::ViewController *viewer = topScreen();
        QVERIFY(viewer != card);
        QCOMPARE(viewer->property("str_img_url").toString(), url);
    }

    void expiredTokenRefreshesAndFetchesOnceAgain()
    {
        // The token the app holds is refused once: the app asks for one new token and fetches the
        // card again, so the endpoint sees two requests.
        m_backend->expireAccessToken(StoreManager::shared()->global_auth_key);
        auto *card = pushCard<BusinessCardVC>(QStringLiteral("BusinessCardVC"));
        QTRY_COMPARE(requestsTo(*m_backend, kOwnEndpoint).size(), 2);
        QVERIFY(waitForAnswer(*m_backend, kOwnEndpoint, card->view(), 2));
        QCOMPARE(requestsTo(*m_backend, "getToken").size(), 1);
        QCOMPARE(card->lbl_name->text(), QString("Demo User"));
        // A later UpdateToken with the personal-card tag must not fetch a third time; the round
        // trip lets any such request reach the backend before the count is checked.
        platform::NotificationCenter::defaultCenter().postNotification("UpdateToken", RetryTags::PersonalCard);
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(requestsTo(*m_backend, kOwnEndpoint).size(), 2);
        // Neither the refusal nor the refresh may show a toast.
        QVERIFY(platform::Toast::recentTexts().isEmpty());
    }
};

// QTEST_MAIN rather than the GUI-less main: the screens are widgets and need a QApplication.
QTEST_MAIN(BusinessCardTest)
#include "tst_businesscard.moc"
