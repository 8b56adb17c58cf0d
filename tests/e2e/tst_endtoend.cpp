// The whole application as a person walks it, against the local backend program started as the
// run command starts it (a fresh data folder, the demo data and its demo connections).
//
// A newcomer registers (the one-time password read off the backend's terminal, as a person reads
// the SMS), signs in, edits both cards, goes discoverable, answers the card a person near shares on
// sight on the overlay and shares each own card with a person near. Then the demo account the run
// command names signs in: it answers the same person's card in the request list, works through My
// Connections and Shared Connections, reads the information screens, changes its password, signs
// in again with the new one and finally resets a forgotten password by SMS.
//
// Every screen and alert on the road is saved as a numbered PNG under the build folder's
// test-output. The steps run in order on one run of the application; a step after a broken one
// is skipped.
#include "RoadKit.h"

#include "account/ChangePwdVC.h"
#include "account/ForgotVC.h"
#include "account/LoginVC.h"
#include "account/OTPVerifyVC.h"
#include "account/RegisterVC.h"
#include "account/UpdatePasswordVC.h"
#include "cards/CardScreen.h"
#include "connections/ClearLinkVC.h"
#include "connections/HomeContactsCell.h"
#include "connections/ReceiveReuestCell.h"
#include "connections/RequestsListCell.h"
#include "connections/RequestsListVC.h"
#include "connections/RequestsReceiveVC.h"
#include "connections/SharedConnectsVC.h"
#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "home/AboutUsVC.h"
#include "home/ContactUsVC.h"
#include "home/FAQVc.h"
#include "home/NewHomeCell.h"
#include "home/helpCell.h"
#include "platform/services/ContactStore.h"
#include "platform/services/ContactsAccess.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/SafeHTMLView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toast.h"

#include <QDir>
#include <QLabel>
#include <QTextEdit>
#include <QThreadPool>

using namespace platform;
using namespace road;

namespace {

const QString kIndia = QStringLiteral("India");
const QString kIndiaDialCode = QStringLiteral("91");

// The newcomer who registers on the road.
const QString kNewName = QStringLiteral("Rhea Quill");
const QString kNewMobile = QStringLiteral("9812345678");
const QString kNewPassword = QStringLiteral("Quill@2026");

// The demo account the run command prints, and the passwords it gets on the road.
const QString kDemoMobile = QStringLiteral("9876543210");
const QString kDemoPassword = QStringLiteral("Demo@1234");
const QString kChangedPassword = QStringLiteral("Demo@5678");
const QString kResetPassword = QStringLiteral("Fresh@9012");

// The full names of the contacts saved to the address book folder.
QStringList savedContacts()
{
    QThreadPool::globalInstance()->waitForDone();
    QStringList names;
    const QDir folder(ContactStore::addressBookFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n")))
            if (line.startsWith(QLatin1String("FN:")))
                names << line.mid(3);
    }
    return names;
}

// The names on the home screen's rows, in order.
QStringList namesNear(HomeVC *home)
{
    QStringList names;
    for (const QJsonObject &person : home->array_total_list)
        names << person.value(QStringLiteral("full_name")).toString();
    return names;
}

NewHomeCell *homeRowOf(HomeVC *home, const QString &name)
{
    const int row = int(namesNear(home).indexOf(name));
    return row < 0 ? nullptr : static_cast<NewHomeCell *>(home->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
}

HomeContactsCell *connectionRow(ConnectionListVC *list, int row)
{
    return qobject_cast<HomeContactsCell *>(list->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
}

// The titles of a connection list's rows, top first.
QStringList connectionNames(ConnectionListVC *list)
{
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << (connectionRow(list, row) ? connectionRow(list, row)->lbl_title->text() : QString());
    return names;
}

int connectionRowOf(ConnectionListVC *list, const QString &name)
{
    return int(connectionNames(list).indexOf(name));
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT
    RunCommandBackend m_backend;
    QTemporaryDir m_book;
    AppDelegate *m_app = nullptr;
    bool m_roadBroken = false;

    RequestsReceiveVC *overlay() const { return qobject_cast<RequestsReceiveVC *>(m_app->req_pop_vc); }
    bool overlayShown() const { return overlay() && viewWithTag(m_app->window(), 99999) == overlay()->view(); }
    ReceiveReuestCell *overlayRow(int row) const
    {
        return qobject_cast<ReceiveReuestCell *>(overlay()->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
    }

    // Fills the sign-in screen with a phone number of India and a password, and signs in.
    void signIn(LoginVC *login, const QString &mobile, const QString &password, const char *step)
    {
        chooseCountry(login, kIndia);
        QCOMPARE(login->txt_code->text(), QString("+91"));
        typeInto(login->txt_username, mobile);
        typeInto(login->txt_password, password);
        LOOK_AT(step);
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(home() && topScreen() == home(), qPrintable(Toast::recentTexts().join(" | ")), 10000);
        m_app->setLiveChannelTimingForTesting(0.1, 0.3);
    }

    // The code of the SMS sent since `smsBefore`, typed into the entry's four fields and sent.
    void enterTheCodeFromTheSms(const QString &mobile, int smsBefore, const char *step)
    {
        auto *entry = waitForTop<OTPVerifyVC>();
        QVERIFY(entry);
        const QString code = m_backend.oneTimePasswordSentTo(kIndiaDialCode, mobile, smsBefore);
        QCOMPARE(code.size(), 4);
        typeCode(entry->txt_1, code);
        QCOMPARE(entry->txt_1->text() + entry->txt_2->text() + entry->txt_3->text() + entry->txt_4->text(), code);
        LOOK_AT(step);
        QTest::mouseClick(child(entry, "btn_submit"), Qt::LeftButton);
    }

    void switchOn()
    {
        HomeVC *screen = home();
        QVERIFY(!screen->switch_controll->isOn());
        QTest::mouseClick(screen->switch_controll, Qt::LeftButton);
        QTRY_VERIFY(m_app->isSocketConnected);
        // Maya, Tomás, Priya and Jonas stand within a kilometre of the replayed position.
        QTRY_COMPARE_WITH_TIMEOUT(namesNear(screen).size(), 4, 10000);
        QStringList names = namesNear(screen);
        names.sort();
        QCOMPARE(names, QStringList({"Jonas Berg", "Maya Okafor", "Priya Natarajan", QString::fromUtf8("Tomás Rivera")}));
        QVERIFY(shown(screen->tbl_list));
    }

    // Priya shares her friendly card as soon as she sees someone: the overlay shows it.
    void priyasCardArrivesOnTheOverlay(const char *step)
    {
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 5000);
        QTRY_VERIFY(overlayRow(0) && overlayRow(0)->isVisible());
        QCOMPARE(overlay()->array_list.size(), 1);
        QCOMPARE(overlayRow(0)->lbl_title->text(), QString("Priya Natarajan"));
        LOOK_AT(step);
    }

    // Ticks one person near, shares the chosen card and closes the confirmation.
    void shareCardWith(const QString &name, bool business, const char *chooserStep, const char *sharedStep)
    {
        HomeVC *screen = home();
        NewHomeCell *row = homeRowOf(screen, name);
        QVERIFY2(row, qPrintable(name));
        QTest::mouseClick(row->btn_add, Qt::LeftButton);
        QTRY_VERIFY(shown(screen->btn_share_now));
        QTest::mouseClick(screen->btn_share_now, Qt::LeftButton);
        // The newcomer's default is both cards: the chooser asks which one goes out.
        QVERIFY(shown(screen->view_share_popup_1));
        QCOMPARE(screen->lbl_popup_share_message_1->text(), QString("Share With ( 1 members )"));
        QTest::mouseClick(business ? screen->btn_business : screen->btn_friendly, Qt::LeftButton);
        LOOK_AT(chooserStep);
        QTest::mouseClick(screen->btn_share, Qt::LeftButton);
        QTRY_VERIFY(shown(screen->view_share_popup_2));
        QTRY_COMPARE_WITH_TIMEOUT(screen->lbl_popup_share_message_2->text(),
                                  QString("Card shared successfully with 1 members"), 5000);
        LOOK_AT(sharedStep);
        QTest::mouseClick(screen->view()->findChild<QPushButton *>("btn_ok_popup"), Qt::LeftButton);
        QTRY_VERIFY(!shown(screen->view_share_popup_2));
    }

    // From the home screen's menu to the own card, and from there to its editor.
    void openOwnCardEditor(const QString &menuTitle, const QString &editorScene, const char *cardStep,
                           const char *editorStep, CardScreen **card)
    {
        openFromMenu(menuTitle);
        *card = waitForTop<CardScreen>();
        QVERIFY(*card);
        // Edit waits for the own card's fetch.
        QTRY_VERIFY((*card)->btn_edit->isEnabled());
        LOOK_AT(cardStep);
        QTest::mouseClick((*card)->btn_edit, Qt::LeftButton);
        QTRY_COMPARE(topScene(), editorScene);
        LOOK_AT(editorStep);
    }

    void logOutFromTheMenu(const char *step)
    {
        openFromMenu("Logout");
        auto *login = waitForTop<LoginVC>();
        QVERIFY(login);
        QVERIFY(!UserDefaults::standard().hasObjectForKey("userDetails"));
        QTRY_VERIFY(!m_app->isSocketConnected);
        QTRY_VERIFY(!viewWithTag(m_app->window(), 5676));
        QVERIFY(login->txt_username->text().isEmpty());
        LOOK_AT(step);
    }

private slots:
    void initTestCase()
    {
        harness::initTestEnvironment();
        QVERIFY2(SecureStore::shared().load({QStringLiteral("auth_key"), QStringLiteral("refresh_token")}, 5000),
                 "no Secret Service answered: run the tests through scripts/test.sh");
        m_backend.start();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(m_book.isValid());
        qputenv("QUORVANTEL_ADDRESS_BOOK", m_book.filePath("book").toUtf8());
        // The position the run command replays, which the simulated people stand around.
        qputenv("QUORVANTEL_LOCATION_SOURCE", ":/location/demo-track.nmea");
        harness::clearStoredState();
        // A phone that has never been asked for its contacts.
        ContactsAccess::shared().setStatus(ContactsAccess::Status::NotDetermined);
        m_app = harness::launch();
        m_app->window()->show();
        m_app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
    }

    void init()
    {
        if (m_roadBroken)
            QSKIP("an earlier step of the road failed");
        Toast::clearRecent();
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
        qunsetenv("QUORVANTEL_LOCATION_SOURCE");
    }

    // --- A newcomer ------------------------------------------------------------------------

    void aNewcomerRegistersWithTheCodeFromTheSms()
    {
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        QCOMPARE(topScene(), QString("ViewController"));
        LOOK_AT("landing");
        QTest::mouseClick(child(topScreen(), "btn_login"), Qt::LeftButton);
        auto *login = waitForTop<LoginVC>();
        QVERIFY(login);
        LOOK_AT("sign-in");
        QTest::mouseClick(child(login, "btn_register"), Qt::LeftButton);
        auto *registration = waitForTop<RegisterVC>();
        QVERIFY(registration);
        LOOK_AT("registration");

        typeInto(registration->txt_name, kNewName);
        typeInto(registration->txt_email, "rhea@quorvantel.test");
        QTest::mouseClick(child(registration, "btn_code"), Qt::LeftButton);
        auto *search = waitForTop<SearchVC>();
        QVERIFY(search);
        QTest::keyClicks(search->txt_search, "ind");
        LOOK_AT("country-search");
        goBack();
        chooseCountry(registration, kIndia);
        QCOMPARE(registration->txt_code->text(), QString("91"));
        typeInto(registration->txt_phone, kNewMobile);
        const int smsBefore = m_backend.smsCount();
        QTest::mouseClick(registration->btn_verify, Qt::LeftButton);
        enterTheCodeFromTheSms(kNewMobile, smsBefore, "registration-code");
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(registration));
        QCOMPARE(registration->btn_verify->text(), QString("Verified"));

        typeInto(registration->txt_password, kNewPassword);
        typeInto(registration->txt_confirm_pwd, kNewPassword);
        LOOK_AT("registration-filled");
        QTest::mouseClick(child(registration, "btn_register"), Qt::LeftButton);
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(login));
    }

    void theNewcomerSignsIn()
    {
        auto *login = qobject_cast<LoginVC *>(topScreen());
        QVERIFY(login);
        signIn(login, kNewMobile, kNewPassword, "sign-in-newcomer");
        if (QTest::currentTestFailed())
            return;
        // Not discoverable yet: nobody is listed.
        QVERIFY(!home()->switch_controll->isOn());
        QVERIFY(shown(home()->view_empty_array));
        LOOK_AT("home-newcomer");
    }

    // THE LEAD FILLS THIS IN once the friendly card editor is merged: hobbies, gender interests,
    // a photo picked and cropped, a status with an image, saved, and the card screen showing them.
    // For now it only opens the editor from the card screen and goes back.
    void theNewcomerEditsTheFriendlyCard()
    {
        CardScreen *card = nullptr;
        openOwnCardEditor("Friendly Card", "EditPersonalCardVC", "friendly-card", "friendly-card-editor", &card);
        if (QTest::currentTestFailed())
            return;
        goBack();
        QCOMPARE(topScreen(), static_cast<ViewController *>(card));
        goBack();
        QCOMPARE(topScreen(), static_cast<ViewController *>(home()));
    }

    // THE LEAD FILLS THIS IN once the business card editor and the card image viewers are
    // merged: experience rows, a photo, a card image; view it, zoom, replace; saved, and the card
    // screen showing them. For now it only opens the editor from the card screen and goes back.
    void theNewcomerEditsTheBusinessCard()
    {
        CardScreen *card = nullptr;
        openOwnCardEditor("Business Card", "EditBusinessCardVC", "business-card", "business-card-editor", &card);
        if (QTest::currentTestFailed())
            return;
        goBack();
        QCOMPARE(topScreen(), static_cast<ViewController *>(card));
        goBack();
        QCOMPARE(topScreen(), static_cast<ViewController *>(home()));
    }

    void theNewcomerGoesDiscoverableAndAcceptsACardOnTheOverlay()
    {
        switchOn();
        priyasCardArrivesOnTheOverlay("incoming-card-newcomer");

        QTest::mouseClick(overlayRow(0)->btn_accept, Qt::LeftButton);
        // The first contact saved asks for the contacts; the person allows it.
        QTRY_VERIFY(ContactsAccess::shared().prompt());
        LOOK_AT("contacts-alert");
        QVERIFY(ContactsAccess::shared().prompt()->tapAction("OK"));
        QTRY_VERIFY(!overlayShown());
        QTRY_VERIFY(savedContacts().contains("Priya Natarajan"));
        LOOK_AT("home-people-near");
    }

    // The friendly card to Maya, the business card to Tomás, who sends his own card back.
    void theNewcomerSharesEachCard()
    {
        shareCardWith("Maya Okafor", false, "share-friendly-chooser", "shared-friendly");
        shareCardWith(QString::fromUtf8("Tomás Rivera"), true, "share-business-chooser", "shared-business");
        QTRY_VERIFY_WITH_TIMEOUT(savedContacts().contains(QString::fromUtf8("Tomás Rivera")), 5000);
        QVERIFY(!overlayShown());
        // Both rows now show the person as connected.
        for (const QString &name : {QStringLiteral("Maya Okafor"), QString::fromUtf8("Tomás Rivera")})
            QTRY_COMPARE_WITH_TIMEOUT(imageNameOf(homeRowOf(home(), name)->btn_add), QString("connected_ppl"), 5000);
        LOOK_AT("home-connected");

        // Tomás's card is among the newcomer's connections, beside Priya's.
        openFromMenu("My Connections");
        auto *list = waitForTop<ClearLinkVC>();
        QVERIFY(list);
        QTRY_COMPARE(list->rowCount(), 2);
        QStringList names = connectionNames(list);
        names.sort();
        QCOMPARE(names, QStringList({"Priya Natarajan", QString::fromUtf8("Tomás Rivera")}));
        LOOK_AT("my-connections-newcomer");
        goBack();
        logOutFromTheMenu("signed-out-newcomer");
    }

    // --- The demo account ------------------------------------------------------------------

    void theDemoAccountLeavesTheOverlayAndAnswersInTheRequestList()
    {
        auto *login = qobject_cast<LoginVC *>(topScreen());
        QVERIFY(login);
        signIn(login, kDemoMobile, kDemoPassword, "sign-in-demo");
        if (QTest::currentTestFailed())
            return;
        LOOK_AT("home-demo");
        switchOn();
        priyasCardArrivesOnTheOverlay("incoming-card-demo");
        // Later: the overlay closes and the request waits in the list.
        QTest::mouseClick(overlay()->view()->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
        QTRY_VERIFY(!overlayShown());

        openFromMenu("Request Links");
        auto *requests = waitForTop<RequestsListVC>();
        QVERIFY(requests);
        // Priya's request waits next to the demo requests from Maya and Tomás.
        auto rowOf = [requests](const QString &name) -> RequestsListCell * {
            const int rows = requests->numberOfRowsInSection(requests->tbl_list, 0);
            for (int i = 0; i < rows; ++i) {
                auto *cell = qobject_cast<RequestsListCell *>(requests->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(i)));
                if (cell && cell->isVisible() && cell->lbl_title->text() == name)
                    return cell;
            }
            return nullptr;
        };
        QTRY_COMPARE(requests->numberOfRowsInSection(requests->tbl_list, 0), 3);
        QTRY_VERIFY(rowOf("Priya Natarajan"));
        QVERIFY(rowOf("Maya Okafor"));
        QTest::mouseClick(rowOf("Priya Natarajan")->btn_check, Qt::LeftButton);
        QCOMPARE(requests->lbl_selected->text(), QString("1 Selected"));
        LOOK_AT("request-list");
        QTest::mouseClick(requests->btn_send, Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Requests accepted and your card sent"));
        // Only the answered request leaves the list.
        QTRY_VERIFY(!rowOf("Priya Natarajan"));
        QVERIFY(rowOf("Maya Okafor"));
        LOOK_AT("request-list-answered");
        goBack();
    }

    void myConnections()
    {
        openFromMenu("My Connections");
        auto *list = waitForTop<ClearLinkVC>();
        QVERIFY(list);
        // Priya, just accepted, above the demo connections, newest first.
        QTRY_COMPARE(list->rowCount(), 5);
        QCOMPARE(connectionNames(list),
                 QStringList({"Priya Natarajan", "Asha Rao", "Lee Chen", "Jonas Berg", "Elena Petrova"}));
        LOOK_AT("my-connections");

        // Open a card.
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(1)));
        auto *card = waitForTop<CardScreen>();
        QVERIFY(card);
        QTRY_COMPARE_WITH_TIMEOUT(card->lbl_name->text(), QString("Asha Rao"), 5000);
        QVERIFY(!shown(card->btn_edit));
        LOOK_AT("asha-card");
        goBack();

        // Search by name.
        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        QTest::keyClicks(list->txt_search, "jon");
        QCOMPARE(connectionNames(list), QStringList({"Jonas Berg"}));
        LOOK_AT("my-connections-search");
        // The text erased, every row is back; the search closes.
        QTest::keyClick(list->txt_search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list->txt_search, Qt::Key_Backspace);
        QCOMPARE(list->rowCount(), 5);
        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        QVERIFY(!shown(list->view_search));

        // Press and hold a row to select, tick two people, delete them.
        QWidget *viewport = list->tbl_list->viewport();
        const QPoint onRow = connectionRow(list, 2)->geometry().center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, onRow);
        QTRY_VERIFY(shown(list->view_select_all));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onRow);
        for (const QString &name : {QStringLiteral("Lee Chen"), QStringLiteral("Elena Petrova")})
            QTest::mouseClick(connectionRow(list, connectionRowOf(list, name))->btn_add, Qt::LeftButton);
        QCOMPARE(list->lbl_selecte_all->text(), QString("2 Selected"));
        LOOK_AT("my-connections-selected");
        QTest::mouseClick(list->btn_delete, Qt::LeftButton);
        QTRY_VERIFY(shown(list->view_popup_hide));
        LOOK_AT("my-connections-deleted");
        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        QTRY_COMPARE(connectionNames(list), QStringList({"Priya Natarajan", "Asha Rao", "Jonas Berg"}));

        // Clear the day's connections: Priya's and Asha's go, Jonas's of ten days ago stays.
        QTest::mouseClick(list->view()->findChild<QPushButton *>("btn_clear_link"), Qt::LeftButton);
        QVERIFY(shown(list->view_hide_clear_contacts));
        LOOK_AT("my-connections-clear-period");
        QVERIFY(tapRowAtIndexPath(list->tbl_clear_list, IndexPath::forRow(0)));
        QTRY_VERIFY(shown(list->view_popup_hide));
        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        QTRY_COMPARE(connectionNames(list), QStringList({"Jonas Berg"}));
        LOOK_AT("my-connections-cleared");
        goBack();
    }

    void sharedConnections()
    {
        openFromMenu("Shared Connections");
        auto *list = waitForTop<SharedConnectsVC>();
        QVERIFY(list);
        // The day's shares went with the clear: Lee (two days), Jonas (nine), Maya (45) are left.
        QTRY_COMPARE(list->rowCount(), 3);
        QCOMPARE(connectionNames(list), QStringList({"Lee Chen", "Jonas Berg", "Maya Okafor"}));
        LOOK_AT("shared-connections");

        // Lee's card went with the delete above: his row says so. Jonas's card opens.
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(0)));
        QTRY_COMPARE(Toast::lastText(), QString("Lee Chen has to share the contact to view profile"));
        LOOK_AT("shared-connections-not-shared-back");
        QCOMPARE(topScreen(), static_cast<ViewController *>(list));
        QVERIFY(tapRowAtIndexPath(list->tbl_list, IndexPath::forRow(1)));
        auto *card = waitForTop<CardScreen>();
        QVERIFY(card);
        QTRY_COMPARE_WITH_TIMEOUT(card->lbl_name->text(), QString("Jonas Berg"), 5000);
        LOOK_AT("jonas-card");
        goBack();

        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        QTest::keyClicks(list->txt_search, "maya");
        QCOMPARE(connectionNames(list), QStringList({"Maya Okafor"}));
        LOOK_AT("shared-connections-search");
        // The text erased, every row is back; the search closes.
        QTest::keyClick(list->txt_search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list->txt_search, Qt::Key_Backspace);
        QCOMPARE(list->rowCount(), 3);
        QTest::mouseClick(list->btn_search, Qt::LeftButton);
        QVERIFY(!shown(list->view_search));

        // Jonas had the friendly card; he gets both now.
        HomeContactsCell *jonas = connectionRow(list, 1);
        QVERIFY(shown(jonas->lbl_friendly) && !shown(jonas->lbl_business));
        QTest::mouseClick(jonas->btn_add, Qt::LeftButton);
        QVERIFY(shown(list->view_popup_hide));
        QTest::mouseClick(list->btn_both, Qt::LeftButton);
        LOOK_AT("shared-connections-change-card");
        QTest::mouseClick(list->view_popup_hide->findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        QTRY_VERIFY(!shown(list->view_popup_hide));
        QTRY_VERIFY(connectionRow(list, 1) && shown(connectionRow(list, 1)->lbl_business));
        QVERIFY(shown(connectionRow(list, 1)->lbl_friendly));
        LOOK_AT("shared-connections-changed");
        goBack();
    }

    void faqAboutUsAndContactUs()
    {
        openFromMenu("FAQ");
        auto *faq = waitForTop<FAQVc>();
        QVERIFY(faq);
        QTRY_COMPARE(faq->array_list.size(), 4);
        QVERIFY(tapRowAtIndexPath(faq->tbl_list, IndexPath::forRow(0)));
        auto *first = qobject_cast<helpCell *>(faq->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));
        QVERIFY(first);
        QCOMPARE(first->lbl_title->text(), QString("How do I share my card?"));
        QTRY_VERIFY(shown(first->txt_answer));
        QVERIFY(first->txt_answer->toPlainText().startsWith("Tick the people near you"));
        LOOK_AT("faq");
        goBack();

        openFromMenu("About us");
        auto *about = waitForTop<AboutUsVC>();
        QVERIFY(about);
        QTRY_VERIFY(about->webs->toPlainText().contains("About Quorvantel"));
        LOOK_AT("about-us");
        goBack();

        openFromMenu("Contact us");
        auto *contact = waitForTop<ContactUsVC>();
        QVERIFY(contact);
        QTRY_COMPARE(contact->lbl_suppert_email->text(), QString("Support Email : support@quorvantel.test"));
        QVERIFY(contact->lbl_businessaddress->text().endsWith("1 Example Street, London SW1A 2AA"));
        LOOK_AT("contact-us");
        goBack();
    }

    void changeThePasswordAndSignInWithIt()
    {
        openFromMenu("Change Password");
        auto *change = waitForTop<UpdatePasswordVC>();
        QVERIFY(change);
        typeInto(change->txt_old_pwd, kDemoPassword);
        typeInto(change->txt_password, kChangedPassword);
        typeInto(change->txt_confirm, kChangedPassword);
        LOOK_AT("change-password");
        QTest::mouseClick(child(change, "btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(home()));
        QTRY_VERIFY(!Toast::lastText().isEmpty());
        LOOK_AT("password-changed");

        logOutFromTheMenu("signed-out-demo");
        auto *login = qobject_cast<LoginVC *>(topScreen());
        QVERIFY(login);
        // The old password no longer opens the account; the new one does.
        chooseCountry(login, kIndia);
        typeInto(login->txt_username, kDemoMobile);
        typeInto(login->txt_password, kDemoPassword);
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Invalid user name or password"));
        LOOK_AT("sign-in-old-password-refused");
        QCOMPARE(topScreen(), static_cast<ViewController *>(login));
        signIn(login, kDemoMobile, kChangedPassword, "sign-in-new-password");
        if (QTest::currentTestFailed())
            return;
        LOOK_AT("home-new-password");
        logOutFromTheMenu("signed-out-again");
    }

    void aForgottenPasswordIsResetBySms()
    {
        auto *login = qobject_cast<LoginVC *>(topScreen());
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_forgot"), Qt::LeftButton);
        auto *forgot = waitForTop<ForgotVC>();
        QVERIFY(forgot);
        LOOK_AT("forgot-password");
        chooseCountry(forgot, kIndia);
        typeInto(forgot->txt_phone, kDemoMobile);
        LOOK_AT("forgot-password-filled");
        const int smsBefore = m_backend.smsCount();
        QTest::mouseClick(child(forgot, "btn_submit"), Qt::LeftButton);
        enterTheCodeFromTheSms(kDemoMobile, smsBefore, "forgot-password-code");

        auto *newPassword = waitForTop<ChangePwdVC>();
        QVERIFY(newPassword);
        typeInto(newPassword->txt_password, kResetPassword);
        typeInto(newPassword->txt_confirm, kResetPassword);
        LOOK_AT("new-password");
        QTest::mouseClick(child(newPassword, "btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(topScreen(), static_cast<ViewController *>(login));
        signIn(login, kDemoMobile, kResetPassword, "sign-in-reset-password");
        if (QTest::currentTestFailed())
            return;
        LOOK_AT("home-reset-password");
    }
};

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
