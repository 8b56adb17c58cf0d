// Registration, the one-time password entry and the forgotten password as a person walks them,
// against the local backend: the code the backend "sends" by SMS is read from its state, typed
// into the four digit fields, and the account is then signed in to.
#include "AccountTestSupport.h"
#include "account/ChangePwdVC.h"
#include "account/ForgotVC.h"
#include "account/OTPVerifyVC.h"
#include "account/RegisterVC.h"
#include "account/UpdatePasswordVC.h"
#include "account/SearchVC.h"
#include "app/PlaceholderVC.h"
#include "core/store/StoreManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "support/BackendFixture.h"
#include "support/TextFit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

using namespace accounttest;
using platform::Toast;

// Saves the screen for a person to look at, and fails when any text on it does not fit its frame.
#define LOOK_AT(name)                                                                                  \
    do {                                                                                               \
        harness::saveScreenshot(name);                                                                 \
        const QStringList faults = harness::textThatDoesNotFit(platform::Application::shared().window()); \
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral(name ": ") + faults.join(QStringLiteral("; ")))); \
    } while (false)

namespace {

const QString kIndia = QStringLiteral("91");

template <typename Screen>
Screen *topScreen()
{
    return qobject_cast<Screen *>(navigation()->topViewController());
}

template <typename Screen>
Screen *waitForTop()
{
    if (!QTest::qWaitFor([] { return topScreen<Screen>() != nullptr; }, 5000))
        return nullptr;
    return topScreen<Screen>();
}

} // namespace

class RegistrationTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;

    // Opens the country search from the screen's code button and taps the row with that name.
    void chooseCountry(platform::ViewController *screen, const QString &name)
    {
        QTest::mouseClick(child(screen, "btn_code"), Qt::LeftButton);
        auto *searchVC = waitForTop<SearchVC>();
        QVERIFY(searchVC);
        QTest::keyClicks(searchVC->txt_search, name.toLower());
        int row = 0;
        while (row < searchVC->array_list.size() && searchVC->array_list.at(row)->nicename != name)
            ++row;
        QVERIFY(row < searchVC->array_list.size());
        QVERIFY(platform::tapRowAtIndexPath(searchVC->tbl_list, platform::IndexPath::forRow(row)));
        QTRY_COMPARE(navigation()->topViewController(), screen);
    }

    void typeInto(QLineEdit *field, const QString &text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Types the code key by key into whichever digit field has the focus, as a person does.
    void typeCode(OTPVerifyVC *entry, const QString &code)
    {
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
        return m_backend->state().sms().lastOneTimePassword(kIndia, mobile);
    }

    // From the entry pushed after a request: the code the backend sent, typed and submitted.
    void enterTheCodeSentTo(const QString &mobile)
    {
        auto *entry = waitForTop<OTPVerifyVC>();
        QVERIFY(entry);
        const QString code = codeSentTo(mobile);
        QCOMPARE(code.size(), 4);
        typeCode(entry, code);
        QCOMPARE(entry->txt_1->text() + entry->txt_2->text() + entry->txt_3->text() + entry->txt_4->text(), code);
        QTest::mouseClick(child(entry, "btn_submit"), Qt::LeftButton);
    }

    // Signs in by phone on the sign-in screen; true when home opened.
    void signIn(LoginVC *login, const QString &mobile, const QString &password, bool expectHome)
    {
        chooseCountry(login, "India");
        typeInto(login->txt_username, mobile);
        typeInto(login->txt_password, password);
        QTest::mouseClick(child(login, "btn_login"), Qt::LeftButton);
        if (expectHome) {
            QTRY_VERIFY(qobject_cast<PlaceholderVC *>(navigation()->topViewController()));
            QCOMPARE(navigation()->topViewController()->storyboardIdentifier(), QString("HomeVC"));
        } else {
            QTRY_COMPARE(Toast::lastText(), QString("Invalid user name or password"));
            QCOMPARE(navigation()->topViewController(), login);
        }
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(m_backend->webSocketPort()));
        // The home screen closes the channel as it loads; a stand-in is enough to see it opened.
        platform::Storyboard::named("Main").registerScene("HomeVC", [] { return new PlaceholderVC("HomeVC"); });
    }

    void init()
    {
        harness::clearStoredState();
        harness::launch();
        QTRY_VERIFY(!StoreManager::shared()->country_list.isEmpty());
        // Shown and active, as a person has it: the digit fields pass the focus on.
        QWidget *window = platform::Application::shared().window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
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
    }
    void digitFieldEdits()
    {
        QFETCH(QStringList, before);
        QFETCH(int, focusedField);
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(QStringList, after);
        QFETCH(int, focusAfter);
        auto *entry = qobject_cast<OTPVerifyVC *>(
            platform::Storyboard::named("Main").instantiateViewControllerWithIdentifier("OTPVerifyVC"));
        QVERIFY(entry);
        navigation()->pushViewController(entry, false);
        QTRY_COMPARE(navigation()->topViewController(), entry);
        const QList<QLineEdit *> fields{entry->txt_1, entry->txt_2, entry->txt_3, entry->txt_4};
        for (int i = 0; i < 4; ++i)
            fields.at(i)->setText(before.at(i));
        QTest::mouseClick(fields.at(focusedField), Qt::LeftButton);
        QTRY_VERIFY(fields.at(focusedField)->hasFocus());

        if (action == "type") {
            for (const QChar character : text) {
                QWidget *focused = QApplication::focusWidget();
                QVERIFY(fields.contains(qobject_cast<QLineEdit *>(focused)));
                QTest::keyClicks(focused, QString(character));
            }
        } else if (action == "paste") {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(fields.at(focusedField), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(fields.at(focusedField), action == "backspace" ? Qt::Key_Backspace : Qt::Key_Delete);
        }

        QStringList texts;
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

    void registerVerifyAndSignIn()
    {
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
        QCOMPARE(StoreManager::shared()->global_register_forgot, QString("1"));
        LOOK_AT("otp-entry-empty");
        enterTheCodeSentTo(mobile);
        QTRY_COMPARE(navigation()->topViewController(), registration);
        QCOMPARE(registration->btn_verify->text(), QString("Verified"));

        typeInto(registration->txt_password, "Quill@2026");
        typeInto(registration->txt_confirm_pwd, "Quill@2026");
        LOOK_AT("registration-filled");
        QTest::mouseClick(child(registration, "btn_register"), Qt::LeftButton);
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
        typeInto(registration->txt_phone, "9812345670");
        QTest::mouseClick(registration->btn_verify, Qt::LeftButton);
        enterTheCodeSentTo("9812345670");
        QTRY_COMPARE(navigation()->topViewController(), registration);
        QCOMPARE(registration->btn_verify->text(), QString("Verified"));

        if (country != "India")
            chooseCountry(registration, country);
        registration->txt_phone->setFocus();
        QTRY_VERIFY(registration->txt_phone->hasFocus());
        typeInto(registration->txt_phone, mobile);
        QTest::keyClick(registration->txt_phone, Qt::Key_Return);
        QCOMPARE(registration->btn_verify->text(), QString("Verify"));
        typeInto(registration->txt_password, "Brandt@2026");
        typeInto(registration->txt_confirm_pwd, "Brandt@2026");
        QTest::mouseClick(child(registration, "btn_register"), Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Mobile number not verified, please verify it."));
        QCOMPARE(navigation()->topViewController(), registration);
        for (const ReceivedRequest &request : m_backend->journal())
            QVERIFY(request.endpoint != "register");
    }

    void forgottenPasswordThenSignInWithTheNewOne()
    {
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
        QCOMPARE(newPassword->str_share, QString("forgot"));
        LOOK_AT("new-password-empty");
        typeInto(newPassword->txt_password, "Fresh@5678");
        typeInto(newPassword->txt_confirm, "Fresh@5678");
        QTest::mouseClick(child(newPassword, "btn_submit"), Qt::LeftButton);
        QTRY_COMPARE(navigation()->topViewController(), login);

        signIn(login, mobile, "Demo@1234", false);
        signIn(login, mobile, "Fresh@5678", true);
    }
};

QTEST_MAIN(RegistrationTest)
#include "tst_registration.moc"
