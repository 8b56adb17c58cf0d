// The roads a session takes when its access token runs out, on the wire against the local
// backend: the refused request, the one refresh, and the same request sent again with the body of
// the first try, for the screens that retry; the one-time password entry that empties its four
// digit fields after a refused code; and the registration that sends the number and dial code the
// code was verified for.
#include "../account/AccountTestSupport.h"
#include "../cards/CardTestKit.h"
#include "account/ForgotVC.h"
#include "account/OTPVerifyVC.h"
#include "account/RegisterVC.h"
#include "account/UpdatePasswordVC.h"
#include "cards/CardScreen.h"
#include "cards/EditPersonalCardVC.h"
#include "cards/FriendlyCardVC.h"
#include "connections/HomeContactsCell.h"
#include "connections/RequestsListCell.h"
#include "connections/RequestsListVC.h"
#include "connections/SharedConnectsVC.h"
#include "home/AboutUsVC.h"
#include "home/ContactUsVC.h"
#include "home/FAQVc.h"
#include "PasswordHash.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toast.h"
#include "support/CountryChoice.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>

#include <functional>

using namespace cardkit;
using platform::IndexPath;
using platform::Toast;

namespace {

// What a road does on the screen, and what shows that the request sent again went through.
enum class Road {
    // Each member selects one case of drive() and matches one row of the expiry test's data, which
    // names the endpoint that is refused, refreshed and sent again.
    SharedConnectionsDeleteSeveral,
    RequestListFetch,
    RequestListAccept,
    FriendlyCardSave,
    PasswordChange,
    Faq,
    AboutUs,
    ContactUs,
    ForgottenPassword,
};

// Polls topScreen() for up to 5000 ms until it is a Screen, then casts again because qWaitFor
// gives only a bool; nullptr on timeout lets callers give up with an empty road or a failed
// QVERIFY.
template <typename Screen>
Screen *waitForTop()
{
    if (!QTest::qWaitFor([] { return qobject_cast<Screen *>(topScreen()) != nullptr; }, 5000))
        return nullptr;
    return qobject_cast<Screen *>(topScreen());
}

// Clears first so the typed text replaces what the field held, then sends real key clicks so the
// field's editing signals fire as they would for a user.
void typeInto(QLineEdit *field, const QString &text)
{
    field->clear();
    QTest::keyClicks(field, text);
}

// QVERIFY in a void helper fails the test and returns from this helper only, so a null button is
// reported and not clicked while the caller carries on.
void click(QAbstractButton *button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Searches the descendants of the screen's view by object name; a missing button gives nullptr,
// which click() reports as a failure.
QPushButton *button(platform::ViewController *screen, const char *name)
{
    return screen->view()->findChild<QPushButton *>(QLatin1String(name));
}

// Feeds one character per field through the entry's own shouldChangeCharactersInRange rather than
// key clicks; "4821" gives "4", "8", "2", "1", and a shorter code leaves the later fields with
// empty strings from mid().
void typeCode(OTPVerifyVC *entry, const QString &code)
{
    const QList<QLineEdit *> fields{entry->txt_1, entry->txt_2, entry->txt_3, entry->txt_4};
    for (int digit = 0; digit < fields.size(); ++digit)
        entry->shouldChangeCharactersInRange(fields.at(digit), code.mid(digit, 1));
}

// Joins the four fields in order so the test can check typeCode() filled them with exactly the
// code.
QString digitsOf(OTPVerifyVC *entry)
{
    return entry->txt_1->text() + entry->txt_2->text() + entry->txt_3->text() + entry->txt_4->text();
}

} // namespace

// Registering Road as a metatype lets it be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Road)

class ExpiryRoadsTest : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test; init() reloads its fixture before
    // each test function and each data row.
    std::unique_ptr<LocalBackend> m_backend;

    // Keeps the journal's order, so for an endpoint index 0 is the refused try and index 1 the one
    // sent again.
    QList<ReceivedRequest> requestsFor(const QString &endpoint) const
    {
        QList<ReceivedRequest> found;
        for (const ReceivedRequest &request : m_backend->journal())
            if (request.endpoint == endpoint)
                found << request;
        return found;
    }

    // The API requests since the journal was cleared, by endpoint, in order.
    QStringList endpointsSeen() const
    {
        QStringList endpoints;
        // Journal entries with no endpoint are skipped, so only API calls take part in the order
        // comparisons.
        for (const ReceivedRequest &request : m_backend->journal())
            if (!request.endpoint.isEmpty())
                endpoints << request.endpoint;
        return endpoints;
    }

    // The session's access token runs out now; what was sent so far is forgotten.
    void expireNow()
    {
        // Expires the token that is in the store at this moment, which is the one the road's next
        // request carries.
        m_backend->expireAccessToken(StoreManager::shared()->global_auth_key);
        m_backend->clearJournal();
    }

    // Pushes the screen and waits for the backend's answer to its first load on the given
    // endpoint; nullptr if it does not come, which drive() turns into an empty road.
    template <typename Screen>
    Screen *openLoaded(const QString &scene, const QString &endpoint)
    {
        auto *screen = pushCard<Screen>(scene);
        return waitForAnswer(*m_backend, endpoint, screen->view()) ? screen : nullptr;
    }

    // Opens the road's screen, lets the token run out just before the road's request and sends it.
    // Gives what the screen shows once the request sent again has been answered.
    std::function<bool()> drive(Road road, QPointer<QWidget> *screenView)
    {
        // Stores each road's screen view in the test's QPointer; if the view is destroyed the
        // pointer goes null, which the final overlay check counts as no overlay.
        const auto track = [screenView](platform::ViewController *screen) { *screenView = screen->view(); };
        switch (road) {
        // Needs the four demo rows; rows 3 then 0 are ticked, and the selection must list their
        // ids in that tick order. The check expects 4 − 2 = 2 connections shared by user 101 once
        // the delete sent again succeeds.
        case Road::SharedConnectionsDeleteSeveral: {
            auto *list = openLoaded<SharedConnectsVC>("SharedConnectsVC", "getSharedConnections");
            if (!list || list->rowCount() != 4)
                return {};
            track(list);
            list->handleLongPress(nullptr);
            const QStringList ticked{list->connectionIdAt(3), list->connectionIdAt(0)};
            for (const int row : {3, 0}) {
                auto *cell = qobject_cast<HomeContactsCell *>(list->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
                if (!cell)
                    return {};
                click(cell->btn_add);
            }
            if (list->selectedConnectionIds() != ticked)
                return {};
            expireNow();
            click(list->btn_delete);
            return [this] { return m_backend->state().connections().sharedBy("101").size() == 2; };
        }
        // The token runs out before the screen is pushed, so the screen's first load is the
        // refused request; the two requests init() adds for user 101 must then be in the store.
        case Road::RequestListFetch: {
            expireNow();
            auto *requests = pushCard<RequestsListVC>("RequestsListVC");
            track(requests);
            return [] { return StoreManager::shared()->Requests_list.size() == 2; };
        }
        // Ticks the first of the two pending requests before the token runs out; the resent accept
        // is shown by one request being left on the backend.
        case Road::RequestListAccept: {
            auto *requests = openLoaded<RequestsListVC>("RequestsListVC", "connectionRequests");
            if (!requests)
                return {};
            track(requests);
            auto *row = qobject_cast<RequestsListCell *>(requests->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(0)));
            if (!row)
                return {};
            click(row->btn_check);
            expireNow();
            click(requests->btn_accept);
            return [this] { return m_backend->state().connections().requests().size() == 1; };
        }
        // The editor is opened from the loaded card and tracked instead of the card, since it is
        // the screen whose overlay must clear.
        case Road::FriendlyCardSave: {
            auto *card = openLoaded<FriendlyCardVC>("FriendlyCardVC", "getUserPersonalProfile");
            if (!card)
                return {};
            click(card->btn_edit);
            auto *editor = waitForTop<EditPersonalCardVC>();
            if (!editor)
                return {};
            track(editor);
            QTest::qWait(50); // the first layout
            typeInto(editor->txt_job_title, "Again");
            expireNow();
            click(editor->btn_submit);
            return [this] {
                return m_backend->state().accountById("101")->personalCard.value("nick_name").toString() == "Again";
            };
        }
        // The road is shown complete when the backend's stored hash for user 101 verifies the new
        // password.
        case Road::PasswordChange: {
            auto *screen = pushCard<UpdatePasswordVC>("UpdatePasswordVC");
            track(screen);
            typeInto(screen->txt_old_pwd, "Demo@1234");
            typeInto(screen->txt_password, "Fresh@5678");
            typeInto(screen->txt_confirm, "Fresh@5678");
            expireNow();
            click(button(screen, "btn_submit"));
            return [this] {
                return PasswordHash::verify("Fresh@5678", m_backend->state().accountById("101")->passwordHash);
            };
        }
        // FAQ, About us and Contact us expire the token before the push, so each screen's first
        // load is the refused request; success is four entries, the known heading, or the support
        // address.
        case Road::Faq: {
            expireNow();
            auto *faq = pushCard<FAQVc>("FAQVc");
            track(faq);
            return [faq] { return faq->array_list.size() == 4; };
        }
        case Road::AboutUs: {
            expireNow();
            auto *about = pushCard<AboutUsVC>("AboutUsVC");
            track(about);
            return [about] { return about->txt_aboutUs->toPlainText().contains("About Quorvantel"); };
        }
        case Road::ContactUs: {
            expireNow();
            auto *contact = pushCard<ContactUsVC>("ContactUsVC");
            track(contact);
            return [contact] { return contact->lbl_suppert_email->text().endsWith("support@quorvantel.test"); };
        }
        case Road::ForgottenPassword: {
            auto *forgot = pushCard<ForgotVC>("ForgotVC");
            track(forgot);
            // The screen fetches the countries that a signed-in start never needed.
            if (!QTest::qWaitFor([] { return !StoreManager::shared()->country_list.isEmpty(); }, 10000))
                return {};
            // chooseCountry can fail through QVERIFY inside the harness; currentTestFailed()
            // catches that so drive() stops with an empty road.
            harness::chooseCountry(forgot, "India");
            if (QTest::currentTestFailed())
                return {};
            typeInto(forgot->txt_phone, "9876543210");
            expireNow();
            // This backend takes no token with "generateOtp": the expiry comes as its answer.
            m_backend->answerOnce("generateOtp", false, 410000, "Access token expired");
            click(button(forgot, "btn_submit"));
            return [] { return qobject_cast<OTPVerifyVC *>(topScreen()) != nullptr; };
        }
        }
        // An unmatched road yields an empty function, reported by the QVERIFY2 in the test.
        return {};
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
    }

    // Order matters: the fixture is reloaded, demo connections and two requests from 201 and 202
    // to 101 are added (a non-zero id means stored), stored app state is cleared before 101 signs
    // in, then the journal and toasts are reset so each test sees only its own traffic.
    void init()
    {
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
        QVERIFY(m_backend->state().addDemoConnections());
        ConnectionBook &book = m_backend->state().connections();
        QVERIFY(book.addRequest("201", "101", CardType::Business).id != 0);
        QVERIFY(book.addRequest("202", "101", CardType::Both).id != 0);
        harness::clearStoredState();
        launchSignedIn(*m_backend, "101");
        m_backend->clearJournal();
        Toast::clearRecent();
    }

    // Ends the app after every test and row so the next init() starts a fresh signed-in session.
    void cleanup() { harness::terminate(); }

    // The backend refuses the request with 410000; the tokens are refreshed once and the very
    // request goes again (same endpoint, query and body), and its answer shows on the screen.
    void aRealExpiryIsRefreshedAndTheSameRequestSentAgain_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("Shared Connections: delete several") << Road::SharedConnectionsDeleteSeveral
                                                            << "deleteSharedConnections";
        QTest::newRow("request list: the list") << Road::RequestListFetch << "connectionRequests";
        QTest::newRow("request list: accept") << Road::RequestListAccept << "acceptRequests";
        QTest::newRow("friendly card editor: save") << Road::FriendlyCardSave << "updatePersonalProfile";
        QTest::newRow("password change") << Road::PasswordChange << "changePassword";
        QTest::newRow("FAQ") << Road::Faq << "getFaq";
        QTest::newRow("About us") << Road::AboutUs << "getAboutUs";
        QTest::newRow("Contact us") << Road::ContactUs << "getContactUs";
        QTest::newRow("forgotten password") << Road::ForgottenPassword << "generateOtp";
    }
    void aRealExpiryIsRefreshedAndTheSameRequestSentAgain()
    {
        QFETCH(Road, road);
        QFETCH(QString, endpoint);
        // Read before drive(), because the store keeps this token until the refresh replaces it.
        const QString expiredToken = StoreManager::shared()->global_auth_key;
        QPointer<QWidget> screenView;
        const std::function<bool()> answerShown = drive(road, &screenView);
        // An empty function means the road stopped before its request, so there is nothing to wait
        // for.
        QVERIFY2(answerShown, "the road's screen did not get as far as its request");

        QTRY_VERIFY_WITH_TIMEOUT(answerShown(), 10000);
        // The anchored pattern keeps only exact matches of the endpoint and getToken; exactly one
        // refused try, one refresh and one resend must appear, so a second refresh or a third try
        // fails.
        QCOMPARE(endpointsSeen().filter(QRegularExpression("^(" + endpoint + "|getToken)$")),
                 (QStringList{endpoint, "getToken", endpoint}));
        const QList<ReceivedRequest> tries = requestsFor(endpoint);
        QCOMPARE(tries.at(1).rawQuery, tries.at(0).rawQuery);
        QCOMPARE(tries.at(1).body, tries.at(0).body);
        // Rules out the body comparison passing on two empty bodies, except for GET requests.
        QVERIFY(!tries.at(0).body.isEmpty() || tries.at(0).method == "GET");
        QVERIFY(StoreManager::shared()->global_auth_key != expiredToken);
        // The resend must carry the refreshed token in its "authentication" header, not the
        // expired one.
        QCOMPARE(tries.at(1).header("authentication"), StoreManager::shared()->global_auth_key.toUtf8());
        // Nobody waits behind an overlay once the request sent again is answered.
        QTRY_VERIFY(!screenView || !platform::ProgressHUD::isShown(screenView));
    }

    // A refused code empties the four digit fields and keeps the entry on top, for the code check
    // itself and for the phone change that follows a right code (the number belongs to Asha).
    void aRefusedCodeEmptiesTheFourDigits_data()
    {
        // purpose is the value placed in global_register_forgot; dialCode and mobile name the
        // number the code is sent to.
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("dialCode");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("rightCode");
        QTest::addColumn<QStringList>("endpoints");
        QTest::addColumn<QString>("message");
        QTest::newRow("verifyOtp: a wrong code") << "2" << "91" << "9876543210" << false
                                                 << QStringList{"verifyOtp"} << "Invalid OTP";
        QTest::newRow("updateMobile: refused after a right code")
            << "3" << "44" << "7400900123" << true << QStringList{"verifyOtp", "updateMobile"}
            << "This mobile number is already registered";
    }
    void aRefusedCodeEmptiesTheFourDigits()
    {
        QFETCH(QString, purpose);
        QFETCH(QString, dialCode);
        QFETCH(QString, mobile);
        QFETCH(bool, rightCode);
        QFETCH(QStringList, endpoints);
        QFETCH(QString, message);
        // "3" maps to ChangePhone; any other value, here "2", maps to ForgotPassword.
        const auto codePurpose =
            purpose == "3" ? OneTimePasswords::Purpose::ChangePhone : OneTimePasswords::Purpose::ForgotPassword;
        // The backend issues a code for user 101 to that number, and the test reads it back from
        // the backend's SMS record.
        m_backend->state().oneTimePasswords().send(codePurpose, dialCode, mobile, "101");
        QString code = m_backend->state().sms().lastOneTimePassword(dialCode, mobile);
        QCOMPARE(code.size(), 4);
        // A wrong code is one that differs from the real one: a real "4821" becomes "1111", and
        // only a real "1111" becomes "2222".
        if (!rightCode)
            code = code == "1111" ? "2222" : "1111";

        // The purpose goes into the store before the entry is pushed, and the number fields are
        // set after the push but before submit.
        StoreManager::shared()->global_register_forgot = purpose;
        auto *entry = pushCard<OTPVerifyVC>("OTPVerifyVC");
        entry->str_phone = mobile;
        entry->str_dial_code = dialCode;
        entry->str_country_code = dialCode == "44" ? "GB" : "IN";
        typeCode(entry, code);
        QCOMPARE(digitsOf(entry), code);
        click(button(entry, "btn_submit"));

        QTRY_COMPARE(Toast::lastText(), message);
        // A wrong code stops at verifyOtp; a right code goes on to updateMobile, which is refused.
        QCOMPARE(endpointsSeen(), endpoints);
        for (QLineEdit *field : {entry->txt_1, entry->txt_2, entry->txt_3, entry->txt_4})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
        QCOMPARE(topScreen(), entry);
        QTRY_VERIFY(!platform::ProgressHUD::isShown(entry->view()));
        // In both rows account 101 keeps its fixture number, so the refusal changed nothing on the
        // backend.
        QCOMPARE(m_backend->state().accountById("101")->record.value("mobile").toString(), QString("9876543210"));
    }

    // The number typed after the verification, with the focus still in its field, is not the one
    // the code was for: "register" sends the verified number and its dial code.
    void registerSendsTheVerifiedNumber()
    {
        // The two numbers differ only in the last digit.
        const QString verified = QStringLiteral("9812345678");
        const QString typedAfter = QStringLiteral("9812345670");
        // The signed-in app from init() is ended and its state cleared so the app starts at the
        // login screen.
        harness::terminate();
        harness::clearStoredState();
        harness::launch();
        // The window must be active for the focus moves below to take effect.
        QWidget *window = platform::Application::shared().window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        LoginVC *login = accounttest::openLogin();
        QVERIFY(login);
        click(button(login, "btn_register"));
        auto *registration = waitForTop<RegisterVC>();
        QVERIFY(registration);
        typeInto(registration->txt_name, "Rhea Quill");
        typeInto(registration->txt_email, "rhea@quorvantel.test");
        harness::chooseCountry(registration, "India");
        typeInto(registration->txt_phone, verified);
        click(registration->btn_verify);
        auto *entry = waitForTop<OTPVerifyVC>();
        QVERIFY(entry);
        // The code sent to dial code 91 and the verified number is typed into the entry that the
        // verify button opened.
        typeCode(entry, m_backend->state().sms().lastOneTimePassword("91", verified));
        click(button(entry, "btn_submit"));
        QTRY_COMPARE(topScreen(), registration);
        QCOMPARE(registration->btn_verify->text(), QString("Verified"));

        typeInto(registration->txt_password, "Quill@2026");
        typeInto(registration->txt_confirm_pwd, "Quill@2026");
        // The password's end of editing hands the focus to the confirmation; from there to the number.
        registration->txt_confirm_pwd->setFocus();
        QTRY_VERIFY(registration->txt_confirm_pwd->hasFocus());
        registration->txt_phone->setFocus();
        QTRY_VERIFY(registration->txt_phone->hasFocus());
        // The whole number is selected so the keys replace it with typedAfter rather than append
        // to it.
        registration->txt_phone->selectAll();
        QTest::keyClicks(registration->txt_phone, typedAfter);
        QCOMPARE(registration->txt_phone->text(), typedAfter);
        // Cleared here so requestsFor("register") sees only this click.
        m_backend->clearJournal();
        click(button(registration, "btn_register"));

        QTRY_COMPARE(topScreen(), login);
        const QList<ReceivedRequest> sent = requestsFor("register");
        // Exactly one register request carries the verified number with dial code 91, and the
        // backend holds an account for that number only.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().field("mobile"), verified);
        QCOMPARE(sent.first().field("dial_code"), QString("91"));
        QVERIFY(m_backend->state().accountByMobile("91", verified));
        QVERIFY(!m_backend->state().accountByMobile("91", typedAfter));
    }
};

// Builds the application object and runs each private slot in turn, calling init() and cleanup()
// around every test and data row.
QTEST_MAIN(ExpiryRoadsTest)
#include "tst_expiryroads.moc"
