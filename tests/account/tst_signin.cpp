// Sign-in as a person does it, against the local backend: both modes, the form's checks, a
// refusal, what a successful sign-in keeps and starts, and Facebook Login with the local backend
// playing the provider.
#include "AccountTestSupport.h"
#include "FacebookProvider.h"
#include "core/ui/SearchVC.h"
#include "app/AppDelegate.h"
#include "support/StandInScreen.h"
#include "core/location/QmMapLocations.h"
#include "core/store/StoreManager.h"
#include "platform/services/FBLoginManager.h"
#include "platform/services/FacebookLoginKit.h"
#include "platform/storage/SecureStore.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "support/BackendFixture.h"
#include "support/CountryChoice.h"
#include "support/Waiting.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

using namespace accounttest;
using harness::chooseCountry;
using platform::Toast;

namespace {

// Drives the sign-in screen through Qt Test as a person would, against a local backend started
// once for the whole run, and checks toasts, the stored user record, secure storage and the
// requests the backend journaled. initTestCase points the app's Facebook endpoints and WebSocket
// port at that backend through environment variables and gives the Facebook kit a Browser that
// follows the dialog's redirects. Before each test, init relaunches from cleared storage and
// empties the journals, toasts and browser choices; cleanup terminates the app. Tests open the
// form with openLogin, act on its named children, then wait with QTRY macros because checks,
// replies and the channel finish on the event loop. signInScreenHoldsTheSession gathers the checks
// shared by the phone, e-mail and Facebook success paths.
QList<ReceivedRequest> requestsTo(const LocalBackend &backend, const QString &path)
{
    return backend.requestsTo(path);
}

// The person in the browser: opens the dialog with their choices and follows the redirects back
// to the application's loopback listener.
struct Browser
{
    // Query items appended to every URL the kit opens, so the backend's dialog sees the person's
    // decisions (fb_user, decline, cancel); init clears them before each test.
    QUrlQuery choices;
    QNetworkAccessManager network;
    // Counts calls to open, so a test can tell whether a click got as far as the browser; init
    // resets it.
    int opened = 0;

    // Appends the choices after the dialog URL's own query, so with client_id=X and fb_user=103
    // the request carries client_id=X&fb_user=103. The GET follows redirects, except one from
    // HTTPS down to HTTP, which lets the chain reach the loopback listener. It returns true
    // without waiting and never reads the reply, which deletes itself on finish; tests judge the
    // outcome from the backend journal instead.
    bool open(const QUrl &url)
    {
        ++opened;
        QUrl withChoices = url;
        QUrlQuery query(url);
        for (const auto &item : choices.queryItems())
            query.addQueryItem(item.first, item.second);
        withChoices.setQuery(query);
        QNetworkRequest request(withChoices);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    }
};

} // namespace

// One backend and one Browser serve every test function; init resets their journals and choices
// rather than recreating them.
class SignInTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;
    Browser m_browser;

    // Clearing first makes retyped text replace the old text instead of appending to it; keyClicks
    // sends real key events, so the form's editing handlers run as they would for a person.
    void typeInto(QLineEdit *field, const QString &text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Success checks: the registered HomeVC scene is on top, the plain record keeps customer_id
    // and user_id but neither token, both tokens sit in SecureStore equal to StoreManager's
    // copies, both user ids match, and location updating has started.
    void signInScreenHoldsTheSession(const QString &customerId)
    {
        QTRY_VERIFY(qobject_cast<StandInScreen *>(navigation()->topViewController()));
        QCOMPARE(navigation()->topViewController()->storyboardIdentifier(), QString("HomeVC"));
        StoreManager *store = StoreManager::shared();
        const QJsonObject record = platform::UserDefaults::standard().dictionaryForKey("userDetails");
        QCOMPARE(BackendState::idText(record.value("customer_id")), customerId);
        QVERIFY(!record.contains("auth_key"));
        QVERIFY(!record.contains("refresh_token"));
        QVERIFY(record.contains("user_id"));
        QVERIFY(!store->global_auth_key.isEmpty());
        QCOMPARE(platform::SecureStore::shared().stringForKey("auth_key"), store->global_auth_key);
        QCOMPARE(platform::SecureStore::shared().stringForKey("refresh_token"), store->global_refresh_token);
        // Pending secure writes must report finished, or a token might exist only in memory.
        QVERIFY(platform::SecureStore::shared().waitForPendingWrites());
        QCOMPARE(store->str_user_id, customerId);
        QCOMPARE(AppDelegate::shared()->str_user_id, customerId);
        QVERIFY(QmMapLocations::sharedInstance()->isUpdating());
        // The channel opened with the new token and signed on as this customer.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // QTRY re-runs this lambda on each poll until it returns true or 10000 ms pass;
                // the channel opens only after the HTTP answer, hence the longer timeout.
                for (const LiveMessage &message : m_backend->liveJournal(customerId))
                    if (message.direction == LiveMessage::Direction::Received && message.caseValue() == "1")
                        return true;
                return false;
            }(),
            10000);
    }

private slots:
    // Runs once before every test. The environment is set here, before the first launch in init,
    // and the browser opener is swapped so the dialog URL goes to m_browser instead of a real
    // browser.
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        const QString base = m_backend->baseUrl().toString();
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(m_backend->webSocketPort()));
        qputenv("QUORVANTEL_FACEBOOK_AUTHORIZE_URL", (base + FacebookProvider::kDialogPath).toUtf8());
        qputenv("QUORVANTEL_FACEBOOK_TOKEN_URL", (base + FacebookProvider::kTokenPath).toUtf8());
        qputenv("QUORVANTEL_FACEBOOK_GRAPH_URL", (base + FacebookProvider::kGraphBasePath).toUtf8());
        // The lambda captures this; m_browser is a member and lives as long as the test object.
        platform::FacebookLoginKit::shared().setBrowserOpener([this](const QUrl &url) { return m_browser.open(url); });
        // The home screen closes the channel as it loads; a stand-in keeps what sign-in opened in view.
        platform::Storyboard::named("Main").registerScene("HomeVC", [] { return new StandInScreen("HomeVC"); });
    }

    // Stored state is cleared before launch so no session survives from an earlier test; waiting
    // for the country list matters because chooseCountry picks from it.
    void init()
    {
        harness::clearStoredState();
        harness::launch();
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        m_backend->clearJournal();
        m_backend->clearLiveJournal();
        Toast::clearRecent();
        m_browser.choices.clear();
        m_browser.opened = 0;
        // Set again each time because facebookCancelledOrNotSetUpDoesNothingElse blanks it.
        qputenv("QUORVANTEL_FACEBOOK_APP_ID", "4815162342");
    }

    // Terminating here lets the next init start a fresh app.
    void cleanup() { harness::terminate(); }

    // The country is checked before the fields: with nothing chosen the click asks for it, and
    // once India is chosen the empty fields bring the second toast.
    void emptyPhoneFormAsksForTheCountryOnly()
    {
        LoginVC *login = openLogin();
        QVERIFY(login);
        harness::saveScreenshot("signin-phone");
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Please select country"));

        chooseCountry(login, "India");
        QCOMPARE(login->txt_code->text(), QString("+91"));
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Please fill all details"));
        // The first click showed its toast once, whatever came between.
        QCOMPARE(Toast::recentTexts(), QStringList({"Please select country", "Please fill all details"}));
        // Neither refused click reaches the login endpoint.
        QVERIFY(requestsTo(*m_backend, "login").isEmpty());
    }

    // After e-mail mode and back, the dial-code box is whole again and still chooses the country.
    void phoneModeAfterEmailModeStillChoosesTheCountry()
    {
        LoginVC *login = openLogin();
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_email"), Qt::LeftButton);
        QVERIFY(login->view_code->isHidden());
        QTest::mouseClick(child(login, "btn_phone"), Qt::LeftButton);
        QVERIFY(!login->view_code->isHidden());
        // The box must be back to 80 wide, and the point (40, 24) inside it must hit btn_code, so
        // a click there opens the country search instead of landing on a collapsed or covering
        // widget.
        QCOMPARE(login->view_code->width(), 80);
        QCOMPARE(login->view_userName->childAt(40, 24), child(login, "btn_code"));
        chooseCountry(login, "India");
        QCOMPARE(login->txt_code->text(), QString("+91"));
    }

    // Rows mark what the e-mail check takes: upper case, dotted domains, plus and percent are
    // accepted; a long final label, a domain with no dot, a missing @ and blanks at either end are
    // refused, untrimmed.
    void emailPattern_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("capitals") << "DEMO@QUORVANTEL.TEST" << true;
        QTest::newRow("dotted domain, two letters") << "a.b@mail.example.co.uk" << true;
        QTest::newRow("plus and percent") << "a+b%c@x.io" << true;
        QTest::newRow("five letters after the dot") << "user@example.museum" << false;
        QTest::newRow("no dot after @") << "user@localhost" << false;
        QTest::newRow("leading blank") << " demo@quorvantel.test" << false;
        QTest::newRow("trailing blank") << "demo@quorvantel.test " << false;
        QTest::newRow("no @") << "demo.quorvantel.test" << false;
    }
    // btn_email sets email_phone_id to 1 and hides the dial-code box. Return ends editing: an
    // accepted address stays, a refused one is cleared and the placeholder changes to the warning.
    // No toast either way, so the placeholder alone shows the refusal.
    void emailPattern()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        LoginVC *login = openLogin();
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_email"), Qt::LeftButton);
        QCOMPARE(login->email_phone_id, 1);
        QVERIFY(login->view_code->isHidden());
        typeInto(login->txt_username, address);
        QTest::keyClick(login->txt_username, Qt::Key_Return);
        QCOMPARE(login->txt_username->text(), accepted ? address : QString());
        QCOMPARE(login->txt_username->placeholderText(), accepted ? QString("Email ID") : QString("Enter valid Email ID"));
        // Queued work is run before asserting, so a toast posted late would already be counted.
        harness::runQueuedWork();
        QVERIFY(Toast::recentTexts().isEmpty());
    }

    // Return in the number field ends its editing once: one check, one toast.
    void returnInTheNumberFieldChecksItOnce()
    {
        // The window must be active for focus checks to hold. Toasts are cleared after setup so
        // only those from Return count; the second comparison, after queued work runs, proves no
        // second editing-finished check added another toast. "12" is too short for India, so the
        // field empties.
        LoginVC *login = openLogin();
        QVERIFY(login);
        chooseCountry(login, "India");
        QWidget *window = login->view()->window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        typeInto(login->txt_username, "12");
        login->txt_username->setFocus();
        QTRY_VERIFY(login->txt_username->hasFocus());
        Toast::clearRecent();
        QTest::keyClick(login->txt_username, Qt::Key_Return);
        QTRY_COMPARE(Toast::recentTexts(), QStringList{"Invalid mobile number"});
        harness::runQueuedWork();
        QCOMPARE(Toast::recentTexts(), QStringList{"Invalid mobile number"});
        QCOMPARE(login->txt_username->text(), QString());
        QVERIFY(login->txt_password->hasFocus()); // "Next" moves on to the password
    }

    // On arrival the focus is in the number field, where the user types first; the read-only
    // code box never takes it.
    void focusStartsInTheNumberField()
    {
        // The window is shown and activated first because focus is only given inside an active
        // window.
        LoginVC *login = openLogin();
        QVERIFY(login);
        QWidget *window = login->view()->window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(login->txt_username->hasFocus());
        QCOMPARE(login->txt_code->focusPolicy(), Qt::NoFocus);
        QCOMPARE(login->txt_code->placeholderText(), QString("Code"));
    }

    // A number typed before the country is chosen waits for it, and is checked once it is known:
    // a valid number stays, a refused one gets one toast.
    void aNumberTypedBeforeTheCountryIsCheckedOnceItIsKnown_data()
    {
        // Rows: a United Kingdom number that passes and is kept, and "12" and "hello" for India,
        // which are refused.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("kept");
        QTest::newRow("valid for the country") << "7400123456" << "United Kingdom" << true;
        QTest::newRow("too short") << "12" << "India" << false;
        QTest::newRow("unreadable") << "hello" << "India" << false;
    }
    // With no country known, the editing that ends when the search field takes focus must neither
    // toast nor clear the number. Popping without animation puts the login screen back on top
    // before chooseCountry, and the check then runs with the chosen country.
    void aNumberTypedBeforeTheCountryIsCheckedOnceItIsKnown()
    {
        QFETCH(QString, number);
        QFETCH(QString, country);
        QFETCH(bool, kept);
        LoginVC *login = openLogin();
        QVERIFY(login);
        QWidget *window = login->view()->window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        login->txt_username->setFocus();
        QTRY_VERIFY(login->txt_username->hasFocus());
        QTest::keyClicks(login->txt_username, number);
        // The person opens the country search and clicks into its field: the number's editing ends.
        QTest::mouseClick(child(login, "btn_code"), Qt::LeftButton);
        auto *searchVC = qobject_cast<SearchVC *>(navigation()->topViewController());
        QVERIFY(searchVC);
        QTest::mouseClick(searchVC->txt_search, Qt::LeftButton);
        QTRY_VERIFY(searchVC->txt_search->hasFocus());
        harness::runQueuedWork();
        QCOMPARE(Toast::recentTexts(), QStringList());
        QCOMPARE(login->txt_username->text(), number);
        navigation()->popViewControllerAnimated(false);
        chooseCountry(login, country);
        harness::runQueuedWork();
        QTRY_COMPARE(Toast::recentTexts(), kept ? QStringList() : QStringList{"Invalid mobile number"});
        QCOMPARE(login->txt_username->text(), kept ? number : QString());
    }

    // The backend refuses this password: the screen stays on top, the typed number stays, and
    // neither the record nor a token is stored.
    void refusalIsShownAndTheFormKept()
    {
        LoginVC *login = openLogin();
        QVERIFY(login);
        chooseCountry(login, "India");
        typeInto(login->txt_username, "9876543210");
        typeInto(login->txt_password, "wrong-password");
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Invalid user name or password"));
        QCOMPARE(navigation()->topViewController(), login);
        QCOMPARE(login->txt_username->text(), QString("9876543210"));
        QVERIFY(!platform::UserDefaults::standard().hasObjectForKey("userDetails"));
        QCOMPARE(platform::SecureStore::shared().stringForKey("auth_key"), QString());
    }

    // What a successful answer leaves stored: without both tokens it is refused with a clear word
    // and nothing is kept ("(null)" used to be stored as both tokens); with them, the record keeps
    // nothing secret that the answer echoes (the settings file is plain text).
    void whatASignInAnswerLeavesStored_data()
    {
        // Each row is the data object placed in a successful envelope: missing, without tokens,
        // with a null refresh token, or echoing secrets. Only the last one is expected to sign in.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("no data") << QByteArray() << false;
        QTest::newRow("no tokens") << QByteArray(R"({"customer_id":"101","full_name":"Ann"})") << false;
        QTest::newRow("a null refresh token")
            << QByteArray(R"({"customer_id":"101","auth_key":"acc-9","refresh_token":null})") << false;
        QTest::newRow("secrets echoed")
            << QByteArray(R"({"customer_id":"101","user_id":"101","full_name":"Ann","auth_key":"acc-9",)"
                          R"("refresh_token":"ref-9","access_token":"fb-9","otp_id":"77","otp":"4321",)"
                          R"("password":"pw-9","settings":{"token":"t-9","theme":"dark"}})")
            << true;
    }
    // A second backend answers login with a fixed body; with empty data it is
    // {"status":true,"code":200,"message":"Login successful"} and has no data key. The backend URL
    // is swapped just before the click, so the screen was already set up through the main backend,
    // and restored once the outcome is seen.
    void whatASignInAnswerLeavesStored()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, signedIn);
        LocalBackend other;
        QVERIFY(other.start());
        other.addRoute("/quorvantel/api/login", [data](const ReceivedRequest &) {
            LocalBackend::RawReply reply;
            reply.body = R"({"status":true,"code":200,"message":"Login successful")"
                         + (data.isEmpty() ? QByteArray() : ",\"data\":" + data) + "}";
            return reply;
        });
        LoginVC *login = openLogin();
        QVERIFY(login);
        chooseCountry(login, "India");
        typeInto(login->txt_username, "9876543210");
        typeInto(login->txt_password, "Demo@1234");
        // The previous value is kept so both branches can put it back.
        const QByteArray backend = qgetenv("QUORVANTEL_BACKEND_URL");
        qputenv("QUORVANTEL_BACKEND_URL", other.baseUrl().toString().toUtf8());
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        if (!signedIn) {
            QTRY_COMPARE(Toast::lastText(),
                         QString("Sign-in failed: the server did not start a session. Please try again."));
            qputenv("QUORVANTEL_BACKEND_URL", backend);
            QCOMPARE(navigation()->topViewController(), login);
            QVERIFY(!platform::UserDefaults::standard().hasObjectForKey("userDetails"));
            QCOMPARE(platform::SecureStore::shared().stringForKey("auth_key"), QString());
            QCOMPARE(platform::SecureStore::shared().stringForKey("refresh_token"), QString());
            QCOMPARE(StoreManager::shared()->global_auth_key, QString());
            return;
        }
        QTRY_VERIFY(platform::UserDefaults::standard().hasObjectForKey("userDetails"));
        qputenv("QUORVANTEL_BACKEND_URL", backend);
        QCOMPARE(platform::SecureStore::shared().stringForKey("auth_key"), QString("acc-9"));
        QCOMPARE(platform::SecureStore::shared().stringForKey("refresh_token"), QString("ref-9"));
        const QJsonObject record = platform::UserDefaults::standard().dictionaryForKey("userDetails");
        QCOMPARE(record.value("customer_id"), QJsonValue("101"));
        QCOMPARE(record.value("full_name"), QJsonValue("Ann"));
        // The nested settings object keeps theme but loses its token key.
        QCOMPARE(record.value("settings").toObject(), (QJsonObject{{"theme", "dark"}}));
        // Each secret's name is the failure message, so a failing run shows which key was stored.
        for (const char *secret : {"auth_key", "refresh_token", "access_token", "otp_id", "otp", "password"})
            QVERIFY2(!record.contains(secret), secret);
    }

    void signInKeepsTheSessionAndOpensTheChannel_data()
    {
        // The phone row sends the dial code without its plus; the e-mail row sends an empty one
        // although India was chosen first.
        QTest::addColumn<bool>("emailMode");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("dialCode");
        QTest::newRow("phone") << false << "9876543210" << "91";
        // A country chosen before switching to e-mail mode does not travel.
        QTest::newRow("e-mail") << true << "demo@quorvantel.test" << "";
    }
    // btn_eye must switch the password to plain echo. After success, exactly one login request
    // carries the typed name, the dial code, login_type "1" and the fixed device_id;
    // set_default_profile must then be 3.
    void signInKeepsTheSessionAndOpensTheChannel()
    {
        QFETCH(bool, emailMode);
        QFETCH(QString, userName);
        QFETCH(QString, dialCode);
        LoginVC *login = openLogin();
        QVERIFY(login);
        chooseCountry(login, "India");
        if (emailMode)
            QTest::mouseClick(child(login, "btn_email"), Qt::LeftButton);
        typeInto(login->txt_username, userName);
        typeInto(login->txt_password, "Demo@1234");
        QTest::mouseClick(child(login, "btn_eye"), Qt::LeftButton);
        QCOMPARE(login->txt_password->echoMode(), QLineEdit::Normal);
        harness::saveScreenshot(emailMode ? "signin-email-filled" : "signin-phone-filled");
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);

        signInScreenHoldsTheSession("101");
        const QList<ReceivedRequest> sent = requestsTo(*m_backend, "login");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().field("user_name"), userName);
        QCOMPARE(sent.first().field("dial_code"), dialCode);
        QCOMPARE(sent.first().field("login_type"), QString("1"));
        QCOMPARE(sent.first().field("device_id"), QString("1234567890"));
        QCOMPARE(StoreManager::shared()->set_default_profile, 3);
        // The sign-in screen stays under home.
        QCOMPARE(navigation()->viewControllers().at(1), login);
    }

    void facebookSignIn_data()
    {
        // person is the Facebook id picked in the dialog, decline names a refused permission, and
        // expectedUserName is what the login request must carry, with empty meaning no login
        // request at all. A profile without e-mail is expected to send the literal text "(null)".
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("decline");
        QTest::addColumn<QString>("expectedUserName");
        QTest::newRow("profile with e-mail") << "10150000000000103" << "" << "lee.chen@quorvantel.test";
        QTest::newRow("profile without e-mail") << "10150000000000777" << "" << "(null)";
        QTest::newRow("e-mail permission declined") << "10150000000000103" << "email" << "";
    }
    void facebookSignIn()
    {
        QFETCH(QString, person);
        QFETCH(QString, decline);
        QFETCH(QString, expectedUserName);
        // Choices are set before the click so Browser adds them to the dialog URL.
        m_browser.choices.addQueryItem("fb_user", person);
        if (!decline.isEmpty())
            m_browser.choices.addQueryItem("decline", decline);
        LoginVC *login = openLogin();
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_facebook"), Qt::LeftButton);

        // On a declined e-mail, the kit asks me/permissions once and ends; the backend round trip
        // lets any request already sent reach the journal before the checks that neither me nor
        // login was asked and no toast showed.
        if (expectedUserName.isEmpty()) {
            QTRY_COMPARE(requestsTo(*m_backend, FacebookProvider::kGraphBasePath + "me/permissions").size(), 1);
            QTRY_VERIFY(login->findChildren<platform::FBLoginManager *>().isEmpty()); // the log-in has ended
            QVERIFY(harness::backendRoundTrip());
            QVERIFY(requestsTo(*m_backend, "login").isEmpty());
            QVERIFY(requestsTo(*m_backend, FacebookProvider::kGraphBasePath + "me").isEmpty());
            QCOMPARE(navigation()->topViewController(), login);
            QVERIFY(Toast::recentTexts().isEmpty());
            return;
        }
        QTRY_COMPARE(requestsTo(*m_backend, "login").size(), 1);
        const ReceivedRequest sent = requestsTo(*m_backend, "login").first();
        // login_type "2" marks Facebook sign-in; the password is empty and the provider's access
        // token travels instead.
        QCOMPARE(sent.field("login_type"), QString("2"));
        QCOMPARE(sent.field("user_name"), expectedUserName);
        QCOMPARE(sent.field("login_id"), person);
        QCOMPARE(sent.field("password"), QString());
        QVERIFY(!sent.field("access_token").isEmpty());
        // The dialog went out with PKCE, and the kit forgot the token once the profile came.
        const ReceivedRequest dialog = requestsTo(*m_backend, FacebookProvider::kDialogPath).first();
        QCOMPARE(dialog.queryValue("code_challenge_method"), QString("S256"));
        QCOMPARE(dialog.queryValue("client_id"), QString("4815162342"));
        QVERIFY(!platform::FacebookLoginKit::shared().currentAccessToken());

        // The account for id …103 has customer id 103; for any other person the id is read from
        // the backend's account for that Facebook id.
        const QString expectedId =
            person == "10150000000000103" ? QString("103")
                                          : BackendState::idText(m_backend->state().accountByFacebookId(person)->record.value("customer_id"));
        signInScreenHoldsTheSession(expectedId);
    }

    // A cancel choice must still reach the dialog once, then end the log-in without a token
    // request or a toast.
    void facebookCancelledOrNotSetUpDoesNothingElse()
    {
        m_browser.choices.addQueryItem("cancel", "1");
        LoginVC *login = openLogin();
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_facebook"), Qt::LeftButton);
        QTRY_COMPARE(requestsTo(*m_backend, FacebookProvider::kDialogPath).size(), 1);
        QTRY_VERIFY(login->findChildren<platform::FBLoginManager *>().isEmpty()); // the log-in has ended
        QVERIFY(harness::backendRoundTrip());
        QVERIFY(requestsTo(*m_backend, FacebookProvider::kTokenPath).isEmpty());
        QVERIFY(Toast::recentTexts().isEmpty());

        // Without an app id the button says so, and nothing opens.
        qputenv("QUORVANTEL_FACEBOOK_APP_ID", "");
        QTest::mouseClick(child(login, "btn_facebook"), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Facebook Login is not available in this version of the app"));
        // opened stays at 1 from the cancelled attempt, so the blank app id stopped the kit before
        // any browser opened.
        QCOMPARE(m_browser.opened, 1);
        QCOMPARE(navigation()->topViewController(), login);
    }
};

// QTEST_MAIN builds the application object and runs the private slots in declaration order; the
// moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(SignInTest)
#include "tst_signin.moc"
