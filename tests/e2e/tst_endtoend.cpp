// The whole road as a person walks it, against the local backend and its simulated people: sign in
// with phone and password, go discoverable at the replayed demo position, answer the card a person
// near shares on sight, share the friendly card with two people (one sends a card back), open a
// card from the home screen, and log out. Every screen passed is saved as a PNG.
//
// The steps run in order on one run of the application; a step after a broken one is skipped.
#include "account/AccountTestSupport.h"
#include "account/SearchVC.h"
#include "cards/BusinessCardVC.h"
#include "connections/ReceiveReuestCell.h"
#include "connections/RequestsReceiveVC.h"
#include "home/HomeTestKit.h"
#include "home/SliderVC.h"
#include "platform/ui/AlertController.h"
#include "platform/services/ContactStore.h"
#include "platform/services/ContactsAccess.h"
#include "platform/storage/SecureStore.h"
#include "platform/ui/TableView.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/View.h"
#include "support/TextFit.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace platform;
using namespace homekit;

// Saves the screen for a person to look at, and fails when any text on it does not fit its frame
// or lacks a glyph.
#define LOOK_AT(name)                                                                                  \
    do {                                                                                               \
        harness::saveScreenshot(name);                                                                 \
        const QStringList faults = harness::textThatDoesNotFit(Application::shared().window());       \
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral(name ": ") + faults.join(QStringLiteral("; ")))); \
    } while (false)

namespace {

// The saved contacts as full name → the card's unfolded lines, read from the address-book folder.
QMap<QString, QStringList> savedContacts()
{
    QThreadPool::globalInstance()->waitForDone();
    QMap<QString, QStringList> contacts;
    const QDir folder(ContactStore::addressBookFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll())
                                      .replace(QStringLiteral("\r\n "), QString())
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("FN:")))
                contacts.insert(line.mid(3), lines);
    }
    return contacts;
}

int rowOf(HomeVC *home, const QString &id)
{
    return int(idsOf(home->array_total_list).indexOf(id));
}

QJsonObject personNear(HomeVC *home, const QString &id)
{
    const int row = rowOf(home, id);
    return row < 0 ? QJsonObject() : home->array_total_list.at(row);
}

ViewController *topScreen()
{
    NavigationController *navigation = rootNavigation();
    return navigation ? navigation->topViewController() : nullptr;
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LocalBackend> m_backend;
    QTemporaryDir m_book;
    AppDelegate *m_app = nullptr;
    HomeVC *m_home = nullptr;
    bool m_roadBroken = false;

    RequestsReceiveVC *overlay() const { return qobject_cast<RequestsReceiveVC *>(m_app->req_pop_vc); }
    bool overlayShown() const
    {
        return overlay() && viewWithTag(m_app->window(), 99999) == overlay()->view();
    }

    // The messages the demo user's app sent on the live channel with this case value.
    QList<QJsonObject> sent(const QString &caseValue) const
    {
        QList<QJsonObject> found;
        for (const LiveMessage &message : m_backend->liveJournal("101"))
            if (message.direction == LiveMessage::Direction::Received && message.caseValue() == caseValue)
                found << message.message;
        return found;
    }

    void chooseCountry(LoginVC *login, const QString &name)
    {
        QTest::mouseClick(accounttest::child(login, "btn_code"), Qt::LeftButton);
        auto *search = qobject_cast<SearchVC *>(topScreen());
        QVERIFY(search);
        QTest::keyClicks(search->txt_search, name.toLower());
        LOOK_AT("e2e-03-country-search");
        int row = 0;
        while (row < search->array_list.size() && search->array_list.at(row)->nicename != name)
            ++row;
        QVERIFY(row < search->array_list.size());
        QVERIFY(tapRowAtIndexPath(search->tbl_list, IndexPath::forRow(row)));
        QTRY_COMPARE(topScreen(), login);
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        QVERIFY(m_book.isValid());
        qputenv("QUORVANTEL_ADDRESS_BOOK", m_book.filePath("book").toUtf8());
        harness::clearStoredState();
        // A phone that has never been asked for its contacts.
        ContactsAccess::shared().setStatus(ContactsAccess::Status::NotDetermined);
        m_app = harness::launch();
        m_app->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }

    void init()
    {
        if (m_roadBroken)
            QSKIP("an earlier step of the road failed");
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_roadBroken = true;
    }

    void cleanupTestCase()
    {
        for (AlertController *alert : AlertController::visibleAlerts())
            alert->dismissViewControllerAnimated(false);
        if (AppDelegate::shared()) {
            AppDelegate::shared()->stopSocket();
            harness::terminate();
        }
        qunsetenv("QUORVANTEL_ADDRESS_BOOK");
    }

    void signInWithPhoneAndPassword()
    {
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        QCOMPARE(topScreen()->storyboardIdentifier(), QString("ViewController"));
        LOOK_AT("e2e-01-landing");

        LoginVC *login = accounttest::openLogin();
        QVERIFY(login);
        LOOK_AT("e2e-02-signin");
        chooseCountry(login, "India");
        QCOMPARE(login->txt_code->text(), QString("+91"));
        QTest::keyClicks(login->txt_username, "9876543210");
        QTest::keyClicks(login->txt_password, "Demo@1234");
        LOOK_AT("e2e-04-signin-filled");
        QTest::mouseClick(accounttest::child(login, "btn_login"), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT((m_home = qobject_cast<HomeVC *>(topScreen())), 10000);
        m_app->setLiveChannelTimingForTesting(0.1, 0.3);
        QCOMPARE(BackendState::idText(UserDefaults::standard().dictionaryForKey("userDetails").value("customer_id")),
                 QString("101"));
        QVERIFY(!StoreManager::shared()->global_auth_key.isEmpty());
        QVERIFY(SecureStore::shared().waitForPendingWrites());
        QCOMPARE(SecureStore::shared().stringForKey("auth_key"), StoreManager::shared()->global_auth_key);
        // Not discoverable yet: nobody is listed.
        QVERIFY(!shown(m_home->tbl_list));
        QVERIFY(shown(m_home->view_empty_array));
        LOOK_AT("e2e-05-home");
    }

    void discoverableAtTheReplayedPositionListsPeopleNear()
    {
        // The demo track is the default position source: its first fix reaches the delegate.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->str_latitude.isEmpty(), 10000);
        QVERIFY2(m_app->str_latitude.startsWith("51.50"), qPrintable(m_app->str_latitude));
        QVERIFY2(m_app->str_longitude.startsWith("-0.12"), qPrintable(m_app->str_longitude));

        flipSwitch(m_home);
        QTRY_VERIFY(m_app->isSocketConnected);
        // Maya, Tomás, Priya and Jonas stand within a kilometre; Elena at Tower Bridge does not.
        QTRY_COMPARE_WITH_TIMEOUT(m_home->array_total_list.size(), 4, 10000);
        QStringList ids = idsOf(m_home->array_total_list);
        ids.sort();
        QCOMPARE(ids, QStringList({"201", "202", "203", "204"}));
        QVERIFY(shown(m_home->tbl_list));
        QTRY_VERIFY(shownTitles(m_home).contains("Maya Okafor"));
    }

    // Priya shares her friendly card as soon as she sees the user: the overlay shows it first.
    void anIncomingCardIsShownAcceptedAndSaved()
    {
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 5000);
        QCOMPARE(overlay()->array_list.size(), 1);
        auto cell = [this] {
            return qobject_cast<ReceiveReuestCell *>(overlay()->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));
        };
        QTRY_VERIFY(cell() && cell()->isVisible());
        QCOMPARE(cell()->lbl_title->text(), QString("Priya Natarajan"));
        LOOK_AT("e2e-06-incoming-card");
        const QString requestId = describe(overlay()->array_list.at(0).value("request_id"));

        QTest::mouseClick(cell()->btn_accept, Qt::LeftButton);
        // The first save asks for the contacts; the person allows it.
        QTRY_VERIFY(ContactsAccess::shared().prompt());
        LOOK_AT("e2e-07-contacts-prompt");
        QVERIFY(ContactsAccess::shared().prompt()->tapAction("OK"));
        QCOMPARE(ContactsAccess::shared().status(), ContactsAccess::Status::Authorized);

        QTRY_COMPARE(sent("5").size(), 1);
        QCOMPARE(sent("5").at(0).value("request_id").toString(), requestId);
        QTRY_VERIFY(!overlayShown());
        QTRY_VERIFY(savedContacts().contains("Priya Natarajan"));
        // Her friendly card: her personal e-mail and phone.
        const QString card = savedContacts().value("Priya Natarajan").join('\n');
        QVERIFY2(card.contains("priya.natarajan@quorvantel.test"), qPrintable(card));
        QVERIFY2(card.contains("9876500203"), qPrintable(card));
        LOOK_AT("e2e-08-home-after-accept");
    }

    // The friendly card to Maya and Tomás: Maya accepts, Tomás accepts and sends his card back,
    // which lands in the address book.
    void sharingTheFriendlyCardBringsACardBack()
    {
        for (const QString id : {"201", "202"}) {
            const int row = rowOf(m_home, id);
            QVERIFY2(row >= 0, qPrintable(id));
            tickRow(m_home, row);
        }
        QCOMPARE(idsOf(m_home->array_update_list), QStringList({"201", "202"}));
        QVERIFY(shown(m_home->btn_share_now));
        QTest::mouseClick(m_home->btn_share_now, Qt::LeftButton);
        // Both cards are the demo user's default: the chooser asks which.
        QVERIFY(shown(m_home->view_share_popup_1));
        QCOMPARE(m_home->lbl_popup_share_message_1->text(), QString("Share With ( 2 members )"));
        QTest::mouseClick(m_home->btn_friendly, Qt::LeftButton);
        QVERIFY(shown(m_home->img_friendly_tick));
        LOOK_AT("e2e-09-share-chooser");
        QTest::mouseClick(m_home->btn_share, Qt::LeftButton);

        // The confirmation counts the shares the backend took.
        QTRY_VERIFY(shown(m_home->view_share_popup_2));
        QTRY_COMPARE(sent("4").size(), 2);
        QTRY_COMPARE(m_home->lbl_popup_share_message_2->text(), QString("Card shared successfully with 2 members"));
        QStringList shares;
        for (const QJsonObject &share : sent("4"))
            shares << describe(share.value("to_customer_id")) + ":" + describe(share.value("connection_type"));
        QCOMPARE(shares, QStringList({"201:1", "202:1"}));
        LOOK_AT("e2e-10-shared");
        QTest::mouseClick(m_home->view()->findChild<QPushButton *>("btn_ok_popup"), Qt::LeftButton);
        QVERIFY(!shown(m_home->view_popup_hide));

        // Tomás's business card came back and was saved without any overlay or prompt.
        QTRY_VERIFY_WITH_TIMEOUT(savedContacts().contains(QString::fromUtf8("Tomás Rivera")), 5000);
        const QString card = savedContacts().value(QString::fromUtf8("Tomás Rivera")).join('\n');
        QVERIFY2(card.contains("tomas@northbank-trading.test"), qPrintable(card));
        QVERIFY2(card.contains("7700900203"), qPrintable(card));
        QCOMPARE(savedContacts().size(), 2);
        QVERIFY(!overlayShown());
        QVERIFY(!ContactsAccess::shared().prompt());

        // The rows follow: both now hold the friendly card, and Tomás's card can be opened.
        QTRY_COMPARE_WITH_TIMEOUT(integerValue(personNear(m_home, "201").value("connection_type")), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(integerValue(personNear(m_home, "202").value("is_shared")), 1, 5000);
        QCOMPARE(integerValue(personNear(m_home, "202").value("connection_type")), 1);
        QTRY_COMPARE(imageNameOf(cellAt(m_home, rowOf(m_home, "201"))->btn_add), QString("connected_ppl"));
        LOOK_AT("e2e-11-home-connected");
    }

    void aPersonsCardOpensFromTheHomeScreen()
    {
        const int row = rowOf(m_home, "202");
        QVERIFY(row >= 0);
        QVERIFY(tapRowAtIndexPath(m_home->tbl_list, IndexPath::forRow(row)));
        auto *card = qobject_cast<BusinessCardVC *>(topScreen());
        QVERIFY(card);
        QCOMPARE(card->str_type, QString("home"));
        QCOMPARE(card->str_share, QString("202"));
        QTRY_COMPARE_WITH_TIMEOUT(card->lbl_name->text(), QString::fromUtf8("Tomás Rivera"), 5000);
        QCOMPARE(card->txt_job_title->text(), QString("Sales Lead"));
        QCOMPARE(card->txt_email->text(), QString("tomas@northbank-trading.test"));
        QVERIFY(!card->btn_edit->isEnabled());   // another person's card is not the user's to edit
        QTest::qWait(100);   // the photo's load
        LOOK_AT("e2e-12-tomas-card");

        QTest::mouseClick(card->view()->findChild<QPushButton *>("backButton"), Qt::LeftButton);
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(m_home));

        // On the desktop Escape goes back as well; on the home screen it goes nowhere.
        QVERIFY(tapRowAtIndexPath(m_home->tbl_list, IndexPath::forRow(row)));
        QVERIFY(qobject_cast<BusinessCardVC *>(topScreen()));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(m_home));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QCOMPARE(topScreen(), static_cast<ViewController *>(m_home));
    }

    void logoutLeavesNothingSignedIn()
    {
        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        QWidget *menu = viewWithTag(m_app->window(), 5676);
        QVERIFY(menu);
        QTRY_COMPARE(menu->geometry().x(), 0);
        LOOK_AT("e2e-13-menu");
        // Escape closes the menu, as the phone's back gesture would.
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QTRY_VERIFY(menu->geometry().right() < 0);
        QCOMPARE(topScreen(), static_cast<ViewController *>(m_home));
        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        QTRY_COMPARE(menu->geometry().x(), 0);
        QCOMPARE(m_home->sliderVC->titles().at(11), QString("Logout"));
        QVERIFY(tapRowAtIndexPath(m_home->sliderVC->tbl_list, IndexPath::forRow(11)));
        m_home = nullptr;   // released with the signed-in stack

        QTRY_COMPARE_WITH_TIMEOUT(topScreen() ? topScreen()->storyboardIdentifier() : QString(), QString("LoginVC"), 5000);
        QVERIFY(!UserDefaults::standard().hasObjectForKey("userDetails"));
        QTRY_VERIFY(!m_app->isSocketConnected);
        QCOMPARE(m_backend->journal().last().endpoint, QString("logout"));
        QCOMPARE(StoreManager::shared()->global_auth_key, QString());
        QCOMPARE(StoreManager::shared()->global_refresh_token, QString());
        QTRY_VERIFY(!viewWithTag(m_app->window(), 5676));
        LOOK_AT("e2e-14-signed-out");

        // Nothing is left in the keyring either, and the next start opens signed out.
        QVERIFY(SecureStore::shared().waitForPendingWrites());
        harness::terminate();
        QVERIFY(SecureStore::shared().load({QStringLiteral("auth_key"), QStringLiteral("refresh_token")}, 5000));
        QCOMPARE(SecureStore::shared().stringForKey("auth_key"), QString());
        QCOMPARE(SecureStore::shared().stringForKey("refresh_token"), QString());
        m_app = harness::launch();
        QCOMPARE(topScreen()->storyboardIdentifier(), QString("ViewController"));
        LOOK_AT("e2e-15-restart-signed-out");
        // The landing screen's country fetch ends before the run does: a request cut off by the
        // end of the process would only leave its reply behind.
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
    }
};

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
