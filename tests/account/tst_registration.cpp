// Registration, the one-time password entry and the forgotten password as a person walks them,
// against the local backend: the code the backend "sends" by SMS is read from its state, typed
// into the four digit fields, and the account is then signed in to.
#include "AccountTestSupport.h"
#include "account/ChangePwdVC.h"
#include "account/ForgotVC.h"
#include "account/OTPVerifyVC.h"
#include "account/RegisterVC.h"
#include "account/UpdatePasswordVC.h"
#include "core/ui/SearchVC.h"
#include "support/StandInScreen.h"
#include "core/net/DataStoreClass.h"
#include "core/net/FormBody.h"
#include "core/store/StoreManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextFieldEditHook.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "support/BackendFixture.h"
#include "support/CountryChoice.h"
#include "support/LookAt.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScopeGuard>

using namespace accounttest;
using harness::chooseCountry;
using platform::Toast;

namespace {

// India's dial code without "+", used to look up the sent code and to check the dial_code field.
const QString kIndia = QStringLiteral("91");

template <typename Screen>
Screen *topScreen()
{
    // Gives null when the top screen is not of that type.
    return qobject_cast<Screen *>(navigation()->topViewController());
}

using harness::waitForTop;

} // namespace

class RegistrationTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;

    void typeInto(QLineEdit *field, const QString &text)
    {
        // Clearing first means the typed text replaces what was there. keyClicks goes through key
        // events, so the screen's own edit handling runs.
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Types the code key by key into whichever digit field has the focus, as a person does.
    void typeCode(OTPVerifyVC *entry, const QString &code)
    {
        // Only the first field is clicked. Each digit then goes to whichever widget has the focus,
        // so the screen must move the focus right after every digit. Otherwise each digit would
        // replace the last in one field, and the joined-text check in enterTheCodeSentTo would
        // fail.
        QTest::mouseClick(entry->txt_1, Qt::LeftButton);
        QTRY_VERIFY(entry->txt_1->hasFocus());
        for (const QChar digit : code) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClicks(focused, QString(digit));
        }
    }

    QString codeSentTo(const QString &mobile) const
    {
        // The last one-time password the backend's SMS state recorded for dial code 91 and that
        // number.
        return m_backend->state().sms().lastOneTimePassword(kIndia, mobile);
    }

    // From the entry pushed after a request: the code the backend sent, typed and submitted.
    void enterTheCodeSentTo(const QString &mobile)
    {
        auto *entry = waitForTop<OTPVerifyVC>();
        QVERIFY(entry);
        const QString code = codeSentTo(mobile);
        // The screen has four one-digit fields, so only a four-character code can fill them.
        QCOMPARE(code.size(), 4);
        typeCode(entry, code);
        QCOMPARE(entry->txt_1->text() + entry->txt_2->text() + entry->txt_3->text() + entry->txt_4->text(), code);
        QTest::mouseClick(child(entry, "btn_submit"), Qt::LeftButton);
    }

    // Signs in by phone on the sign-in screen; true when home opened.
    void signIn(LoginVC *login, const QString &mobile, const QString &password, bool expectHome)
    {
        // Both outcomes choose the country and type into the same fields; only the expected result
        // differs.
        chooseCountry(login, "India");
        typeInto(login->txt_username, mobile);
        typeInto(login->txt_password, password);
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        if (expectHome) {
            QTRY_VERIFY(qobject_cast<StandInScreen *>(navigation()->topViewController()));
            QCOMPARE(navigation()->topViewController()->storyboardIdentifier(), QString("HomeVC"));
        } else {
            // On a refusal the sign-in screen stays on top, so a later signIn can run on the same
            // screen.
            QTRY_COMPARE(Toast::lastText(), QString("Invalid user name or password"));
            QCOMPARE(navigation()->topViewController(), login);
        }
    }

    // A new run of the app with the account signed in: home is on top.
    platform::ViewController *relaunchSignedInAs(const QString &customerId)
    {
        // The running app is ended and its stored state cleared before the backend fixture signs
        // the account in.
        harness::terminate();
        harness::clearStoredState();
        backendfixture::signIn(*m_backend, customerId);
        // The launch reads the secure store back: the new tokens have to be there first.
        if (!platform::SecureStore::shared().waitForPendingWrites())
            return nullptr;
        harness::launch();
        // Gives null if no screen reaches the top within qWaitFor's timeout, or if the top screen
        // is not home.
        if (!QTest::qWaitFor([] { return navigation() && navigation()->topViewController(); }))
            return nullptr;
        platform::ViewController *home = navigation()->topViewController();
        return home->storyboardIdentifier() == QLatin1String("HomeVC") ? home : nullptr;
    }

    template <typename Screen>
    Screen *pushScreen(const QString &identifier)
    {
        // Screens come from the "Main" storyboard. One of the wrong type gives null and is not
        // pushed.
        auto *screen = qobject_cast<Screen *>(
            platform::Storyboard::named("Main").instantiateViewControllerWithIdentifier(identifier));
        if (!screen)
            return nullptr;
        navigation()->pushViewController(screen, false);
        return screen;
    }

    QList<ReceivedRequest> requestsTo(const QString &endpoint) const
    {
        return m_backend->requestsTo(endpoint);
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        // Exported before any launch, since every test's launch happens afterwards in init.
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(m_backend->webSocketPort()));
        // The home screen closes the channel as it loads; a stand-in is enough to see it opened.
        platform::Storyboard::named("Main").registerScene("HomeVC", [] { return new StandInScreen("HomeVC"); });
    }

    void init()
    {
        harness::clearStoredState();
        // Every test starts on a fresh launch with the countries already fetched.
        harness::launch();
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        // Shown and active, as a person has it: the digit fields pass the focus on.
        QWidget *window = platform::Application::shared().window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The journal and toasts are cleared after the launch, so its getCountries request and any
        // toast from it are not counted.
        m_backend->clearJournal();
        Toast::clearRecent();
    }

    void cleanup() { harness::terminate(); }

    // Each edit of a digit field is applied by the screen: a typed or pasted text becomes the
    // field's whole text and the focus moves right (the last field keeps it); a deletion empties
    // the field and moves left, and in the first field closes the keyboard.
    void digitFieldEdits_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("focusedField");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("focusAfter"); // -1: no digit field has the focus
        const QStringList empty{"", "", "", ""};
        const QStringList full{"1", "2", "3", "4"};
        // "a fifth digit replaces the last": after four digits the focus stays on field 3, so the
        // fifth replaces its 4 and gives 1, 2, 3, 5. A paste keeps the whole pasted text in one
        // field and still moves right. Deleting in field 0 closes the keyboard, so no field keeps
        // the focus.
        QTest::newRow("type one digit") << empty << 0 << "type" << "7" << QStringList{"7", "", "", ""} << 1;
        QTest::newRow("type four digits") << empty << 0 << "type" << "1234" << full << 3;
        QTest::newRow("a fifth digit replaces the last") << empty << 0 << "type" << "12345"
                                                         << QStringList{"1", "2", "3", "5"} << 3;
        QTest::newRow("typing over a digit replaces it") << full << 1 << "type" << "9"
                                                         << QStringList{"1", "9", "3", "4"} << 2;
        QTest::newRow("paste several characters") << empty << 0 << "paste" << "5678"
                                                  << QStringList{"5678", "", "", ""} << 1;
        QTest::newRow("paste in the last field") << full << 3 << "paste" << "42" << QStringList{"1", "2", "3", "42"} << 3;
        QTest::newRow("delete in the first field") << full << 0 << "backspace" << ""
                                                   << QStringList{"", "2", "3", "4"} << -1;
        QTest::newRow("delete in an empty first field") << empty << 0 << "backspace" << "" << empty << -1;
        QTest::newRow("delete in the last field") << full << 3 << "backspace" << ""
                                                  << QStringList{"1", "2", "3", ""} << 2;
        QTest::newRow("forward delete in the second field") << full << 1 << "delete" << ""
                                                            << QStringList{"1", "", "3", "4"} << 0;
        // Edits that do not come as keys still go through the screen.
        QTest::newRow("middle-click paste of the selection") << QStringList{"1", "", "", ""} << 0 << "selection"
                                                             << "5678" << QStringList{"5678", "", "", ""} << 1;
        QTest::newRow("input method deletes a digit") << full << 2 << "im-delete" << ""
                                                      << QStringList{"1", "2", "", "4"} << 1;
    }
    void digitFieldEdits()
    {
        QFETCH(QStringList, before);
        QFETCH(int, focusedField);
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(QStringList, after);
        QFETCH(int, focusAfter);
        // The entry is pushed directly, with no code having been requested, so only its editing is
        // tested.
        auto *entry = qobject_cast<OTPVerifyVC *>(
            platform::Storyboard::named("Main").instantiateViewControllerWithIdentifier("OTPVerifyVC"));
        QVERIFY(entry);
        navigation()->pushViewController(entry, false);
        QTRY_COMPARE(navigation()->topViewController(), entry);
        const QList<QLineEdit *> fields{entry->txt_1, entry->txt_2, entry->txt_3, entry->txt_4};
        // The fields are filled before one is focused, so the edit under test starts from a known
        // state.
        for (int i = 0; i < 4; ++i)
            fields.at(i)->setText(before.at(i));
        QTest::mouseClick(fields.at(focusedField), Qt::LeftButton);
        QTRY_VERIFY(fields.at(focusedField)->hasFocus());

        if (action == "type") {
            for (const QChar character : text) {
                QWidget *focused = QApplication::focusWidget();
                // Before every character, the focus must still be on one of the four digit fields.
                QVERIFY(fields.contains(qobject_cast<QLineEdit *>(focused)));
                QTest::keyClicks(focused, QString(character));
            }
        } else if (action == "paste") {
            QGuiApplication::clipboard()->setText(text);
            // Ctrl+V pastes through the field's standard shortcut.
            QTest::keyClick(fields.at(focusedField), Qt::Key_V, Qt::ControlModifier);
        } else if (action == "selection") {
            // Offscreen the clipboard has no selection: the click pastes this text in its place.
            platform::setSelectionSourceForTesting([text] { return std::optional<QString>(text); });
            // The guard puts back the default selection source as soon as this branch ends, so
            // later tests see the real one.
            const auto systemSelection = qScopeGuard([] { platform::setSelectionSourceForTesting({}); });
            QLineEdit *field = fields.at(focusedField);
            QTest::mouseClick(field, Qt::MiddleButton, {}, field->rect().center());
        } else if (action == "im-delete") {
            QLineEdit *field = fields.at(focusedField);
            // With the cursor at the end and nothing selected, a commit that replaces one
            // character starting one before the cursor removes the field's digit.
            field->end(false);
            QInputMethodEvent deletion;
            deletion.setCommitString(QString(), -1, 1);
            QApplication::sendEvent(field, &deletion);
        } else {
            // The remaining actions are a backspace or a forward delete.
            QTest::keyClick(fields.at(focusedField), action == "backspace" ? Qt::Key_Backspace : Qt::Key_Delete);
        }

        QStringList texts;
        // It stays -1 when none of the four fields has the focus.
        int focused = -1;
        for (int i = 0; i < 4; ++i) {
            texts << fields.at(i)->text();
            if (fields.at(i)->hasFocus())
                focused = i;
        }
        QCOMPARE(texts, after);
        QCOMPARE(focused, focusAfter);
    }

    // The password screens the roads above do not reach, pushed as the side menu does it.
    void passwordScreensFit()
    {
        auto *setPassword = qobject_cast<ChangePwdVC *>(
            platform::Storyboard::named("Main").instantiateViewControllerWithIdentifier("ChangePwdVC"));
        QVERIFY(setPassword);
        // The mode is set before the push, so it is in place when the screen first appears.
        setPassword->str_share = "set";
        navigation()->pushViewController(setPassword, false);
        QTRY_COMPARE(navigation()->topViewController(), setPassword);
        LOOK_AT("set-password-empty");
        platform::ViewController *change =
            platform::Storyboard::named("Main").instantiateViewControllerWithIdentifier("UpdatePasswordVC");
        QVERIFY(qobject_cast<UpdatePasswordVC *>(change));
        navigation()->pushViewController(change, false);
        QTRY_COMPARE(navigation()->topViewController(), change);
        LOOK_AT("change-password-empty");
    }

    // The registration's checks in their order: every field filled, then the number verified,
    // then the two passwords the same. Nothing is sent until all hold.
    void registrationChecksInOrder_data()
    {
        // The password rows use the same two passwords in every case, so only the filled fields
        // and the verification change.
        QTest::addColumn<QStringList>("fields"); // name, e-mail, number, password, confirmation
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("toast");
        const QString name = "Ada Mireille", email = "ada@quorvantel.test", mobile = "9812345690";
        QTest::newRow("nothing filled") << QStringList{"", "", "", "", ""} << false << "Please fill all details";
        QTest::newRow("no name, verified") << QStringList{"", email, mobile, "Ada@2026", "Ada@2026"} << true
                                           << "Please fill all details";
        QTest::newRow("no confirmation, verified") << QStringList{name, email, mobile, "Ada@2026", ""} << true
                                                   << "Please fill all details";
        // A row with an unverified number and different passwords gets the verification message,
        // not the mismatch. This shows the verification is checked before the passwords are
        // compared.
        QTest::newRow("not verified, passwords differ") << QStringList{name, email, mobile, "Ada@2026", "Ada@2027"}
                                                        << false << "Mobile number not verified, please verify it.";
        QTest::newRow("verified, passwords differ") << QStringList{name, email, mobile, "Ada@2026", "Ada@2027"} << true
                                                    << "Password mis-match";
    }
    void registrationChecksInOrder()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, verify);
        QFETCH(QString, toast);
        LoginVC *login = openLogin();
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_register"), Qt::LeftButton);
        auto *registration = waitForTop<RegisterVC>();
        QVERIFY(registration);

        typeInto(registration->txt_name, fields.at(0));
        typeInto(registration->txt_email, fields.at(1));
        // With an empty number, no country is chosen and the phone field is left untouched.
        if (!fields.at(2).isEmpty()) {
            chooseCountry(registration, "India");
            typeInto(registration->txt_phone, fields.at(2));
        }
        if (verify) {
            // Verifying goes through the code entry and back. After that the button reads
            // "Verified".
            QTest::mouseClick(registration->btn_verify, Qt::LeftButton);
            enterTheCodeSentTo(fields.at(2));
            QTRY_COMPARE(navigation()->topViewController(), registration);
            QCOMPARE(registration->btn_verify->text(), QString("Verified"));
        }
        typeInto(registration->txt_password, fields.at(3));
        typeInto(registration->txt_confirm_pwd, fields.at(4));
        // Toasts from the verification are cleared, so only the register click's toast is
        // compared.
        Toast::clearRecent();
        QTest::mouseClick(child(registration, "btn_register"), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), toast);
        QCOMPARE(navigation()->topViewController(), registration);
        // None of the cases sends a register request at all.
        QVERIFY(requestsTo("register").isEmpty());
    }

    // An account made through Facebook has no password: it sets one, then changes it. A change
    // with a wrong current password is refused and leaves the password as it was.
    void setThenChangeThePassword()
    {
        // Customer 103 is the backend fixture's account without a password.
        platform::ViewController *home = relaunchSignedInAs("103");
        QVERIFY(home);
        auto *setPassword = pushScreen<ChangePwdVC>("ChangePwdVC");
        QVERIFY(setPassword);
        setPassword->str_share = "set";
        typeInto(setPassword->txt_password, "First#1");
        typeInto(setPassword->txt_confirm, "First#1");
        QTest::mouseClick(child(setPassword, "btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(navigation()->topViewController(), home);
        // Both the store's flag and the stored user details record that a password is now set.
        QVERIFY(StoreManager::shared()->setPassword_Yes_No);
        QCOMPARE(platform::UserDefaults::standard().dictionaryForKey("userDetails").value("is_password_set").toString(),
                 QString("1"));

        auto *change = pushScreen<UpdatePasswordVC>("UpdatePasswordVC");
        QVERIFY(change);
        typeInto(change->txt_old_pwd, "Wrong#1");
        typeInto(change->txt_password, "Second#2");
        typeInto(change->txt_confirm, "Second#2");
        QTest::mouseClick(child(change, "btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Current password is incorrect"));
        QCOMPARE(navigation()->topViewController(), change);
        // The wrong current password is still sent; the refusal comes from the backend, and the
        // screen stays open.
        QCOMPARE(requestsTo("changePassword").size(), 1);

        typeInto(change->txt_old_pwd, "First#1");
        QTest::mouseClick(child(change, "btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(navigation()->topViewController(), home);
        QCOMPARE(requestsTo("changePassword").size(), 2);
        // Only the new password opens the account now.
        const auto signsIn = [](const QString &password) {
            const platform::URLRequest request = DataStoreClass::sharedInstance().FormDataRequest_POST_withParameters(
                FormBody::build({{"user_name", "lee.chen@quorvantel.test"}, {"password", password}, {"login_type", "1"},
                                 {"device_id", "x"}, {"device_type", "2"}, {"dial_code", ""}}),
                "login");
            const backendfixture::Completion done = backendfixture::send(request);
            return done.done && QJsonDocument::fromJson(done.data).object().value("status").toBool();
        };
        QVERIFY(signsIn("Second#2"));
        QVERIFY(!signsIn("First#1"));
    }

    void registerVerifyAndSignIn()
    {
        // The number is one no other test registers, so its code lookup finds this run's code.
        const QString mobile = QStringLiteral("9812345678");
        LoginVC *login = openLogin();
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_register"), Qt::LeftButton);
        auto *registration = waitForTop<RegisterVC>();
        QVERIFY(registration);
        LOOK_AT("registration-empty");

        typeInto(registration->txt_name, "Rhea Quill");
        typeInto(registration->txt_email, "rhea@quorvantel.test");
        chooseCountry(registration, "India");
        QCOMPARE(registration->txt_code->text(), QString("91")); // no "+" on this screen
        QVERIFY(registration->txt_phone->isEnabled());
        typeInto(registration->txt_phone, mobile);
        QTest::mouseClick(registration->btn_verify, Qt::LeftButton);

        auto *entry = waitForTop<OTPVerifyVC>();
        QVERIFY(entry);
        // The store marks this code entry as registration ("1"); the forgotten-password road marks
        // it "2".
        QCOMPARE(StoreManager::shared()->global_register_forgot, QString("1"));
        LOOK_AT("otp-entry-empty");
        enterTheCodeSentTo(mobile);
        QTRY_COMPARE(navigation()->topViewController(), registration);
        QCOMPARE(registration->btn_verify->text(), QString("Verified"));

        typeInto(registration->txt_password, "Quill@2026");
        typeInto(registration->txt_confirm_pwd, "Quill@2026");
        LOOK_AT("registration-filled");
        QTest::mouseClick(child(registration, "btn_register"), Qt::LeftButton);
        // A finished registration goes back to the sign-in screen, where the new account signs in.
        QTRY_COMPARE(navigation()->topViewController(), login);

        signIn(login, mobile, "Quill@2026", true);
    }

    // A verification belongs to the number and dial code it was made for: another country or
    // another number afterwards needs a new one before the account can be created.
    void aVerificationDoesNotCarryOver_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("mobile");
        QTest::newRow("another country") << "United Kingdom" << "9812345670";
        QTest::newRow("another number") << "India" << "9812345671";
    }
    void aVerificationDoesNotCarryOver()
    {
        QFETCH(QString, country);
        QFETCH(QString, mobile);
        LoginVC *login = openLogin();
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_register"), Qt::LeftButton);
        auto *registration = waitForTop<RegisterVC>();
        QVERIFY(registration);
        typeInto(registration->txt_name, "Ivo Brandt");
        typeInto(registration->txt_email, "ivo@quorvantel.test");
        chooseCountry(registration, "India");
        // The first verification is always made for India and 9812345670. The data row then
        // changes either the country or the number.
        typeInto(registration->txt_phone, "9812345670");
        QTest::mouseClick(registration->btn_verify, Qt::LeftButton);
        enterTheCodeSentTo("9812345670");
        QTRY_COMPARE(navigation()->topViewController(), registration);
        QCOMPARE(registration->btn_verify->text(), QString("Verified"));

        if (country != "India")
            chooseCountry(registration, country);
        // The phone field takes the focus first, so the Return key pressed after typing reaches
        // it.
        registration->txt_phone->setFocus();
        QTRY_VERIFY(registration->txt_phone->hasFocus());
        typeInto(registration->txt_phone, mobile);
        QTest::keyClick(registration->txt_phone, Qt::Key_Return);
        // Once the number or dial code changes, the button reads "Verify" again, and registering
        // is refused as unverified.
        QCOMPARE(registration->btn_verify->text(), QString("Verify"));
        typeInto(registration->txt_password, "Brandt@2026");
        typeInto(registration->txt_confirm_pwd, "Brandt@2026");
        QTest::mouseClick(child(registration, "btn_register"), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Mobile number not verified, please verify it."));
        QCOMPARE(navigation()->topViewController(), registration);
        QVERIFY(m_backend->requestsTo("register").isEmpty());
    }

    void forgottenPasswordThenSignInWithTheNewOne()
    {
        // The demo account starts with the password used in the first sign-in attempt below.
        const QString mobile = QStringLiteral("9876543210"); // the local backend's demo account
        LoginVC *login = openLogin();
        QVERIFY(login);
        QTest::mouseClick(child(login, "btn_forgot"), Qt::LeftButton);
        auto *forgot = waitForTop<ForgotVC>();
        QVERIFY(forgot);
        LOOK_AT("forgot-empty");
        chooseCountry(forgot, "India");
        typeInto(forgot->txt_phone, mobile);
        QTest::mouseClick(child(forgot, "btn_submit"), Qt::LeftButton);

        QVERIFY(waitForTop<OTPVerifyVC>());
        QCOMPARE(StoreManager::shared()->global_register_forgot, QString("2"));
        enterTheCodeSentTo(mobile);
        auto *newPassword = waitForTop<ChangePwdVC>();
        QVERIFY(newPassword);
        // After the forgotten-password code, the new password screen opens in "forgot" mode.
        QCOMPARE(newPassword->str_share, QString("forgot"));
        LOOK_AT("new-password-empty");
        typeInto(newPassword->txt_password, "Fresh@5678");
        typeInto(newPassword->txt_confirm, "Fresh@5678");
        QTest::mouseClick(child(newPassword, "btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(navigation()->topViewController(), login);

        // The old password is tried first: it must be refused, leaving the sign-in screen for the
        // try with the new one.
        signIn(login, mobile, "Demo@1234", false);
        signIn(login, mobile, "Fresh@5678", true);
    }

    // A refused first try (the access token had run out) is sent again after the refresh with
    // the very body of the first try.
    void forgottenPasswordRetryAfterARefreshSendsTheSameBody()
    {
        // Customer 101 is signed in, so the forgotten-password request goes out with its access
        // token.
        QVERIFY(relaunchSignedInAs("101"));
        auto *forgot = pushScreen<ForgotVC>("ForgotVC");
        QVERIFY(forgot);
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty()); // the screen fetches them
        chooseCountry(forgot, "India");
        typeInto(forgot->txt_phone, "9876543210");
        // Clearing here leaves only the submit's requests in the journal. The answerOnce that
        // follows makes just the first generateOtp fail with an expired token.
        m_backend->clearJournal();
        m_backend->answerOnce("generateOtp", false, 410000, "Access token expired");
        QTest::mouseClick(child(forgot, "btn_submit"), Qt::LeftButton);

        QVERIFY(waitForTop<OTPVerifyVC>());
        QCOMPARE(StoreManager::shared()->global_register_forgot, QString("2"));
        const QList<ReceivedRequest> tries = requestsTo("generateOtp");
        // One refusal leads to one token refresh and one resend, so there are exactly two tries
        // and one getToken. The resend carries a byte-for-byte identical body holding the number
        // and India's dial code.
        QCOMPARE(tries.size(), 2);
        QCOMPARE(requestsTo("getToken").size(), 1);
        QCOMPARE(tries.at(1).body, tries.at(0).body);
        QCOMPARE(tries.at(0).field("mobile"), QString("9876543210"));
        QCOMPARE(tries.at(0).field("dial_code"), kIndia);
    }
};

QTEST_MAIN(RegistrationTest)
#include "tst_registration.moc"
