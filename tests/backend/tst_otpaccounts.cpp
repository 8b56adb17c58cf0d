// The local backend's one-time passwords, registration and passwords over real HTTP: a code goes
// only by SMS (read here from the backend's own outbox), holds for a bounded time and number of
// tries, and its otp_id is spent once, for its own number and purpose; passwords are checked.
#include "LocalBackend.h"
#include "PasswordHash.h"
#include "support/ResidentMemory.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

struct Answer
{
    QByteArray body;
    QJsonObject envelope() const { return QJsonDocument::fromJson(body).object(); }
    bool status() const { return envelope().value(QStringLiteral("status")).toBool(); }
    QString message() const { return envelope().value(QStringLiteral("message")).toString(); }
    QJsonObject data() const { return envelope().value(QStringLiteral("data")).toObject(); }
};

QByteArray form(std::initializer_list<std::pair<const char *, QString>> pairs)
{
    QByteArray body;
    for (const auto &[key, value] : pairs)
        body += (body.isEmpty() ? "" : "&") + QByteArray(key) + '=' + value.toUtf8().toPercentEncoding();
    return body;
}

} // namespace

class OtpAccountsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalBackend> m_backend;
    QNetworkAccessManager m_manager;

    Answer post(const QString &endpoint, const QByteArray &body, const QString &token = QString())
    {
        QNetworkRequest request(QUrl(m_backend->baseUrl().toString() + QStringLiteral("/quorvantel/api/") + endpoint));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        if (!token.isEmpty())
            request.setRawHeader("authentication", token.toUtf8());
        QNetworkReply *reply = m_manager.post(request, body);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Answer answer{reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    QString smsCode(const QString &dialCode, const QString &mobile)
    {
        return m_backend->state().sms().lastOneTimePassword(dialCode, mobile);
    }

    // Sends a code for the number and verifies it; the otp_id.
    QString verifiedOtpId(const QString &endpoint, const QString &dialCode, const QString &mobile)
    {
        const char *numberKey = endpoint == QLatin1String("generateOtp") ? "mobile" : "mobile_no";
        const Answer sent = post(endpoint, form({{numberKey, mobile}, {"dial_code", dialCode}}));
        if (!sent.status())
            qWarning("%s refused: %s", qPrintable(endpoint), qPrintable(sent.message()));
        const Answer verified =
            post("verifyOtp", form({{"mobile_no", mobile}, {"otp", smsCode(dialCode, mobile)}, {"dial_code", dialCode}}));
        return verified.data().value(QStringLiteral("otp_id")).toString();
    }

    bool signsIn(const QString &userName, const QString &password, const QString &dialCode)
    {
        return post("login", form({{"user_name", userName}, {"password", password}, {"login_type", "1"},
                                   {"device_id", "x"}, {"device_type", "2"}, {"dial_code", dialCode}}))
            .status();
    }

    QByteArray registerBody(const QString &email, const QString &dialCode, const QString &mobile, const QString &otpId)
    {
        return form({{"full_name", "New Person"}, {"email", email}, {"mobile", mobile}, {"password", "Secret#1"},
                     {"confirm_password", "Secret#1"}, {"device_id", "x"}, {"device_type", "2"}, {"otp_id", otpId},
                     {"dial_code", dialCode}});
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<LocalBackend>();
        QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
    }

    // Every bound at its default, whatever a test before changed and however it ended.
    void init()
    {
        OneTimePasswords &codes = m_backend->state().oneTimePasswords();
        codes.setLifetimeSeconds(OneTimePasswords::kLifetimeSeconds);
        codes.setLimits(OneTimePasswords::kCodesPerWindow, OneTimePasswords::kWrongTriesPerWindow,
                        OneTimePasswords::kWindowSeconds);
        codes.setMaxNumbers(AttemptWindow::kDefaultMaxKeys);
        PasswordAttempts &attempts = m_backend->state().passwordAttempts();
        attempts.setLimit(PasswordAttempts::kFailuresPerWindow, PasswordAttempts::kWindowSeconds);
        attempts.setMaxNames(AttemptWindow::kDefaultMaxKeys);
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
    }

    void registrationSpendsAVerificationOfItsOwnNumberOnce()
    {
        const Answer sent = post("sendOtp", form({{"mobile_no", "7400123456"}, {"dial_code", "44"}}));
        QVERIFY(sent.status());
        const QString code = smsCode("44", "7400123456");
        QCOMPARE(code.size(), 4);
        QVERIFY(!sent.body.contains(code.toUtf8()));

        const Answer wrong = post("verifyOtp", form({{"mobile_no", "7400123456"}, {"otp", code == "0000" ? "1111" : "0000"},
                                                     {"dial_code", "44"}}));
        QVERIFY(!wrong.status());
        QCOMPARE(wrong.message(), QString("Invalid OTP"));
        // The right code for another dial code is no code at all.
        QVERIFY(!post("verifyOtp", form({{"mobile_no", "7400123456"}, {"otp", code}, {"dial_code", "91"}})).status());
        const Answer verified = post("verifyOtp", form({{"mobile_no", "7400123456"}, {"otp", code}, {"dial_code", "44"}}));
        QVERIFY(verified.status());
        const QString otpId = verified.data().value("otp_id").toString();
        QVERIFY(!otpId.isEmpty());

        const Answer otherNumber = post("register", registerBody("new@quorvantel.test", "44", "7400123457", otpId));
        QVERIFY(!otherNumber.status());
        QCOMPARE(otherNumber.message(), QString("Mobile number not verified, please verify it."));
        const Answer otherCode = post("register", registerBody("new@quorvantel.test", "91", "7400123456", otpId));
        QVERIFY(!otherCode.status());

        const Answer registered = post("register", registerBody("new@quorvantel.test", "44", "7400123456", otpId));
        QVERIFY2(registered.status(), qPrintable(registered.message()));
        QVERIFY(!registered.data().value("auth_key").toString().isEmpty());
        QVERIFY(signsIn("7400123456", "Secret#1", "44"));
        QVERIFY(signsIn("new@quorvantel.test", "Secret#1", ""));
        const Account *account = m_backend->state().accountByEmail("new@quorvantel.test");
        QVERIFY(account && account->passwordHash.startsWith("pbkdf2-sha256$"));

        // Spent: a second account cannot ride on it.
        QVERIFY(!post("register", registerBody("other@quorvantel.test", "44", "7400123456", otpId)).status());
    }

    void duplicatesAreRefusedWithAMessage_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("message");
        QTest::newRow("mobile at sendOtp") << "" << "9876543210" << "This mobile number is already registered";
        QTest::newRow("email at register") << "DEMO@quorvantel.test" << "7400123456" << "This email is already registered";
    }
    void duplicatesAreRefusedWithAMessage()
    {
        QFETCH(QString, email);
        QFETCH(QString, mobile);
        QFETCH(QString, message);
        if (email.isEmpty()) {
            const Answer sent = post("sendOtp", form({{"mobile_no", mobile}, {"dial_code", "91"}}));
            QVERIFY(!sent.status());
            QCOMPARE(sent.message(), message);
            QVERIFY(smsCode("91", mobile).isEmpty());
            return;
        }
        const QString otpId = verifiedOtpId("sendOtp", "44", mobile);
        const Answer registered = post("register", registerBody(email, "44", mobile, otpId));
        QVERIFY(!registered.status());
        QCOMPARE(registered.message(), message);
    }

    void aCodeHoldsForBoundedTriesAndTime()
    {
        post("sendOtp", form({{"mobile_no", "7400123456"}, {"dial_code", "44"}}));
        const QString code = smsCode("44", "7400123456");
        const QString wrongCode = code == "0000" ? "1111" : "0000";
        for (int i = 1; i < OneTimePasswords::kTries; ++i)
            QCOMPARE(post("verifyOtp", form({{"mobile_no", "7400123456"}, {"otp", wrongCode}, {"dial_code", "44"}})).message(),
                     QString("Invalid OTP"));
        QCOMPARE(post("verifyOtp", form({{"mobile_no", "7400123456"}, {"otp", wrongCode}, {"dial_code", "44"}})).message(),
                 QString("Too many wrong attempts, please request a new OTP"));
        QVERIFY(!post("verifyOtp", form({{"mobile_no", "7400123456"}, {"otp", code}, {"dial_code", "44"}})).status());

        m_backend->state().oneTimePasswords().setLifetimeSeconds(0);
        post("sendOtp", form({{"mobile_no", "7400123456"}, {"dial_code", "44"}}));
        const Answer late = post("verifyOtp", form({{"mobile_no", "7400123456"}, {"otp", smsCode("44", "7400123456")},
                                                    {"dial_code", "44"}}));
        QVERIFY(!late.status());
        QCOMPARE(late.message(), QString("OTP has expired, please request a new one"));
    }

    void forgottenPasswordResetsOnlyWithItsOwnVerification()
    {
        QCOMPARE(post("generateOtp", form({{"mobile", "7400123456"}, {"dial_code", "44"}})).message(),
                 QString("This mobile number is not registered"));
        // A registration's verification does not reset a password.
        const QString registrationId = verifiedOtpId("sendOtp", "44", "7400123456");
        QVERIFY(!post("updatePassword", form({{"password", "New#5678"}, {"confirm_password", "New#5678"},
                                              {"otp_id", registrationId}}))
                     .status());

        const QString otpId = verifiedOtpId("generateOtp", "91", "9876543210");
        QVERIFY(!otpId.isEmpty());
        QCOMPARE(post("updatePassword", form({{"password", "New#5678"}, {"confirm_password", "new#5678"}, {"otp_id", otpId}}))
                     .message(),
                 QString("Password mis-match"));
        QVERIFY(post("updatePassword", form({{"password", "New#5678"}, {"confirm_password", "New#5678"}, {"otp_id", otpId}}))
                    .status());
        QVERIFY(signsIn("9876543210", "New#5678", "91"));
        QVERIFY(!signsIn("9876543210", "Demo@1234", "91"));
        QVERIFY(!post("updatePassword", form({{"password", "Again#1"}, {"confirm_password", "Again#1"}, {"otp_id", otpId}}))
                     .status());
    }

    // The attack that took over an account: ask for code after code and guess each a few times.
    // Codes and wrong tries are bounded per number, whatever codes the tries were for and however
    // the number is spelled, so the guesser gets a handful of tries, then a refusal that says to
    // wait, even for the right code.
    void aGuesserAskingForNewCodesIsStoppedPerNumber_data()
    {
        QTest::addColumn<QString>("otherDialCode");
        QTest::addColumn<QString>("otherMobile");
        QTest::newRow("one spelling") << "91" << "9876543210";
        QTest::newRow("every other guess spelled another way") << "+91" << "98765 43210";
    }
    void aGuesserAskingForNewCodesIsStoppedPerNumber()
    {
        QFETCH(QString, otherDialCode);
        QFETCH(QString, otherMobile);
        const auto requestCode = [this] { return post("generateOtp", form({{"mobile", "9876543210"}, {"dial_code", "91"}})); };
        const qsizetype smsBefore = m_backend->state().sms().sent().size();
        int wrongTriesJudged = 0;
        Answer last;
        for (int round = 0; round < 40; ++round) {
            last = requestCode();
            const QString code = smsCode("91", "9876543210");
            for (int guess = 0; guess < OneTimePasswords::kTries; ++guess) {
                // Never the code itself: the bound, not luck, is under test.
                QString typed = QString::number(1000 + round * 10 + guess);
                if (typed == code)
                    typed = QString::number(9999 - round);
                const bool other = guess % 2 == 1;
                last = post("verifyOtp", form({{"mobile_no", other ? otherMobile : "9876543210"}, {"otp", typed},
                                               {"dial_code", other ? otherDialCode : "91"}}));
                QVERIFY(!last.status());
                if (last.message().startsWith("Invalid OTP") || last.message().startsWith("Too many wrong attempts"))
                    ++wrongTriesJudged;
            }
        }
        QVERIFY2(wrongTriesJudged < OneTimePasswords::kWrongTriesPerWindow, qPrintable(QString::number(wrongTriesJudged)));
        QVERIFY(m_backend->state().sms().sent().size() - smsBefore <= OneTimePasswords::kCodesPerWindow);
        QCOMPARE(last.envelope().value("code").toInt(), 429001);
        QCOMPARE(last.message(), QString("Too many attempts for this mobile number, please wait 60 minutes and try again"));

        // The right code of the last code sent is refused as well, and no password changes.
        const Answer right = post("verifyOtp", form({{"mobile_no", "9876543210"}, {"otp", smsCode("91", "9876543210")},
                                                     {"dial_code", "91"}}));
        QVERIFY(!right.status());
        QVERIFY(right.data().value("otp_id").toString().isEmpty());
        QCOMPARE(requestCode().envelope().value("code").toInt(), 429001);
        QVERIFY(signsIn("9876543210", "Demo@1234", "91"));
        // Another number is not held up.
        QVERIFY(!verifiedOtpId("generateOtp", "44", "7400900123").isEmpty());
    }

    // A person who mistypes twice and asks for a new code gets in; once the window has passed, a
    // number that had to wait gets codes again.
    void aPersonWhoMistypesGetsInAndTheWindowPasses()
    {
        post("generateOtp", form({{"mobile", "9876543210"}, {"dial_code", "91"}}));
        const QString first = smsCode("91", "9876543210");
        for (const QString typed : {"1234", "4321"})
            if (typed != first)
                QCOMPARE(post("verifyOtp", form({{"mobile_no", "9876543210"}, {"otp", typed}, {"dial_code", "91"}})).message(),
                         QString("Invalid OTP"));
        const QString otpId = verifiedOtpId("generateOtp", "91", "9876543210");
        QVERIFY(!otpId.isEmpty());
        QVERIFY(post("updatePassword", form({{"password", "New#5678"}, {"confirm_password", "New#5678"}, {"otp_id", otpId}}))
                    .status());
        QVERIFY(signsIn("9876543210", "New#5678", "91"));

        OneTimePasswords &codes = m_backend->state().oneTimePasswords();
        codes.setLimits(2, 3, 1);
        QVERIFY(post("sendOtp", form({{"mobile_no", "7400123456"}, {"dial_code", "44"}})).status());
        QVERIFY(post("sendOtp", form({{"mobile_no", "7400123456"}, {"dial_code", "44"}})).status());
        const Answer third = post("sendOtp", form({{"mobile_no", "7400123456"}, {"dial_code", "44"}}));
        QCOMPARE(third.message(), QString("Too many attempts for this mobile number, please wait 1 minute and try again"));
        QTRY_COMPARE_WITH_TIMEOUT(codes.secondsToWait("44", "7400123456"), 0, 5000);
        QVERIFY(post("sendOtp", form({{"mobile_no", "7400123456"}, {"dial_code", "44"}})).status());
    }

    // Wrong passwords for one account: past the bound that account is refused, the right password
    // too, with a message to wait, whichever of its names is typed; other accounts sign in; after
    // the window the account does too.
    void passwordSignInIsThrottledPerAccount()
    {
        for (int i = 0; i < PasswordAttempts::kFailuresPerWindow; ++i)
            QCOMPARE(post("login", form({{"user_name", "9876543210"}, {"password", "Wrong#" + QString::number(i)},
                                         {"login_type", "1"}, {"dial_code", "91"}}))
                         .message(),
                     QString("Invalid user name or password"));
        for (const QString userName : {"9876543210", "demo@quorvantel.test"}) {
            const Answer locked = post("login", form({{"user_name", userName}, {"password", "Demo@1234"}, {"login_type", "1"},
                                                       {"dial_code", userName.contains('@') ? "" : "91"}}));
            QVERIFY(!locked.status());
            QVERIFY(!locked.body.contains("auth_key"));
            QCOMPARE(locked.message(), QString("Too many attempts to sign in to this account, please wait 15 minutes and try again"));
        }
        QVERIFY(signsIn("asha.rao@quorvantel.test", "Asha#2024", ""));

        PasswordAttempts &attempts = m_backend->state().passwordAttempts();
        attempts.setLimit(PasswordAttempts::kFailuresPerWindow, 1);
        QTRY_VERIFY_WITH_TIMEOUT(signsIn("9876543210", "Demo@1234", "91"), 5000);
    }

    // A name is counted as typed, spelled any way the look-up takes it, whether or not it names an
    // account: a guesser sees the same answers for both, so they do not tell which accounts exist.
    void aNameAnswersAlikeWhetherOrNotItNamesAnAccount_data()
    {
        QTest::addColumn<QString>("dialCode");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("otherDialCode");
        QTest::addColumn<QString>("otherUserName");
        QTest::newRow("account's number") << "91" << "9876543210" << "+91" << "98765 43210";
        QTest::newRow("number of no account") << "91" << "9876500000" << "+91" << "98765 00000";
        QTest::newRow("account's e-mail") << "" << "demo@quorvantel.test" << "" << "Demo@Quorvantel.TEST";
        QTest::newRow("e-mail of no account") << "" << "nobody@quorvantel.test" << "" << "NoBody@Quorvantel.TEST";
        QTest::newRow("account without a password") << "" << "lee.chen@quorvantel.test" << "" << "LEE.Chen@quorvantel.test";
    }
    void aNameAnswersAlikeWhetherOrNotItNamesAnAccount()
    {
        QFETCH(QString, dialCode);
        QFETCH(QString, userName);
        QFETCH(QString, otherDialCode);
        QFETCH(QString, otherUserName);
        const auto login = [&](bool other, const QString &password) {
            return post("login", form({{"user_name", other ? otherUserName : userName}, {"password", password},
                                       {"login_type", "1"}, {"dial_code", other ? otherDialCode : dialCode}}))
                .envelope();
        };
        const QJsonObject miss{{"status", false}, {"code", 400002}, {"message", "Invalid user name or password"},
                               {"data", QJsonObject()}};
        // Each judged password costs one hash, account or not, so the time tells nothing either:
        // the stand-in checked where there is no account's hash is as costly as the accounts' own.
        for (const QString id : {"101", "102"})
            QCOMPARE(m_backend->state().passwordAttempts().standInIterations(),
                     PasswordHash::iterationsOf(m_backend->state().accountById(id)->passwordHash));
        const auto hashesChecked = [since = PasswordHash::verifications()] { return PasswordHash::verifications() - since; };
        for (int i = 0; i < PasswordAttempts::kFailuresPerWindow; ++i) {
            QCOMPARE(login(i % 2 == 1, "Wrong#" + QString::number(i)), miss);
            QCOMPARE(hashesChecked(), quint64(i + 1));
        }
        const QJsonObject waits{
            {"status", false},
            {"code", 429001},
            {"message", "Too many attempts to sign in to this account, please wait 15 minutes and try again"},
            {"data", QJsonObject()}};
        // The right password of the account, where there is one, is not judged either.
        QCOMPARE(login(false, "Demo@1234"), waits);
        QCOMPARE(login(true, "Wrong#x"), waits);
        QCOMPARE(hashesChecked(), quint64(PasswordAttempts::kFailuresPerWindow));
    }

    // Wrong current passwords at a change count with the account's wrong sign-ins: past the bound
    // the change is refused, the right current password too, and so is the account's sign-in.
    void aPasswordChangeSharesTheSignInBound()
    {
        const QString token = m_backend->issueTokens("101").accessToken;
        const auto change = [&](const QString &current) {
            return post("changePassword",
                        form({{"password", "Next#1"}, {"confirm_password", "Next#1"}, {"confirm_password", current}}), token);
        };
        QVERIFY(!signsIn("demo@quorvantel.test", "Wrong#a", ""));
        QVERIFY(!signsIn("9876543210", "Wrong#b", "91"));
        int judged = 0;
        Answer last;
        for (int i = 0; i < 40; ++i) {
            last = change("Wrong#" + QString::number(i));
            QVERIFY(!last.status());
            judged += last.message() == QLatin1String("Current password is incorrect");
        }
        QCOMPARE(judged, PasswordAttempts::kFailuresPerWindow - 2);
        const Answer right = change("Demo@1234");
        QCOMPARE(right.envelope().value("code").toInt(), 429001);
        QCOMPARE(right.message(), QString("Too many attempts with the current password, please wait 15 minutes and try again"));
        QCOMPARE(post("login", form({{"user_name", "demo@quorvantel.test"}, {"password", "Demo@1234"}, {"login_type", "1"},
                                     {"dial_code", ""}}))
                     .envelope()
                     .value("code")
                     .toInt(),
                 429001);

        PasswordAttempts &attempts = m_backend->state().passwordAttempts();
        attempts.setLimit(PasswordAttempts::kFailuresPerWindow, 1);
        bool changed = false; // the check runs once more after it holds
        QTRY_VERIFY_WITH_TIMEOUT(changed || (changed = change("Demo@1234").status()), 5000);
        QVERIFY(signsIn("9876543210", "Next#1", "91"));
    }

    // A full window refuses no key it has not seen: it drops the key whose last attempt is oldest,
    // keys below their limit first, so a waiting key is pushed out only once every place waits.
    // An attempt counts until the window has passed since it.
    void aFullWindowTakesEveryNewKey()
    {
        qint64 nowMs = 1000000;
        AttemptWindow window(2, 60, 4);
        window.setClock([&nowMs] { return nowMs; });
        window.record("victim");
        window.record("victim");
        QCOMPARE(window.secondsToWait("victim"), 60);
        for (int i = 0; i < 10; ++i) {
            nowMs += 1000;
            const QString key = "flood-" + QString::number(i);
            QCOMPARE(window.secondsToWait(key), 0);
            window.record(key);
        }
        QCOMPARE(window.keyCount(), 4);
        QCOMPARE(window.secondsToWait("victim"), 50);
        QCOMPARE(window.secondsToWait("newcomer"), 0);

        nowMs += 1000;
        for (const QString key : {"flood-7", "flood-8", "flood-9"})
            window.record(key);
        window.record("newcomer");
        QCOMPARE(window.keyCount(), 4);
        QCOMPARE(window.secondsToWait("victim"), 0);
        // flood-9 tried 10 s and 11 s after the victim: it waits until the first of them leaves.
        QCOMPARE(window.secondsToWait("flood-9"), 59);

        nowMs += 59 * 1000 - 1;
        QCOMPARE(window.secondsToWait("flood-9"), 1);
        nowMs += 1;
        QCOMPARE(window.secondsToWait("flood-9"), 0);
        QCOMPARE(window.keyCount(), 4);
        nowMs += 1000;
        QCOMPARE(window.secondsToWait("flood-9"), 0);
        QCOMPARE(window.keyCount(), 0);
    }

    // A name of any length is counted in a few bytes.
    void aNameOfAnySizeIsCountedInAFewBytes()
    {
        AttemptWindow window(5, 3600);
        [[maybe_unused]] const qint64 residentBefore = harness::residentBytes();
        for (int i = 0; i < 100; ++i) {
            QString name(512 * 1024, QLatin1Char('n')); // 1 MB
            name[0] = QChar(0x100 + i);
            window.record(name);
            QVERIFY(window.secondsToWait(name) == 0);
        }
        QCOMPARE(window.keyCount(), 100);
#ifndef QV_ADDRESS_SANITIZER
        const qint64 grown = harness::residentBytes() - residentBefore;
        QVERIFY2(grown < 8 * 1024 * 1024, qPrintable(QStringLiteral("memory grew by %1 MB").arg(grown >> 20)));
#endif
    }

    // A flood of made-up names and numbers fills the counts and locks no one out: a new name is
    // judged, an account no one has tried signs in at once, and what had reached its bound before
    // the flood still waits: an account by its own count, a guesser's number by its place.
    void aFloodOfMadeUpNamesLocksNoOneOut()
    {
        PasswordAttempts &attempts = m_backend->state().passwordAttempts();
        OneTimePasswords &codes = m_backend->state().oneTimePasswords();
        constexpr int kPlaces = 8;
        attempts.setMaxNames(kPlaces);
        codes.setMaxNumbers(kPlaces);
        const auto login = [this](const QString &userName, const QString &password, const QString &dialCode) {
            return post("login", form({{"user_name", userName}, {"password", password}, {"login_type", "1"},
                                       {"dial_code", dialCode}}))
                .envelope()
                .value("code")
                .toInt();
        };
        const auto askCode = [this](const QString &mobile) {
            return post("sendOtp", form({{"mobile_no", mobile}, {"dial_code", "44"}})).envelope().value("code").toInt();
        };
        for (int i = 0; i < PasswordAttempts::kFailuresPerWindow; ++i) {
            QCOMPARE(login("7400900123", "Wrong#" + QString::number(i), "44"), 400002);
            QCOMPARE(askCode("7400123456"), 200);
        }
        for (int i = 0; i < 3 * kPlaces; ++i) {
            QCOMPARE(login(QStringLiteral("made-up-%1@quorvantel.test").arg(i), "Wrong#1", ""), 400002);
            QCOMPARE(askCode(QString::number(7400200000LL + i)), 200);
        }
        QVERIFY(codes.heldCount() <= kPlaces);
        QVERIFY(signsIn("9876543210", "Demo@1234", "91"));
        QCOMPARE(login("asha.rao@quorvantel.test", "Asha#2024", ""), 429001);
        QCOMPARE(askCode("7400123456"), 429001);
    }

    // A flood of made-up numbers, each asking for a code and typing a wrong one, pushes a number
    // out of the counts per number, but not the account the codes were for out of its own: an
    // account one short of its bound before the flood is one short after it, whether its codes go
    // to its own number (a forgotten password) or to a new one (a phone change).
    void anAccountOneShortOfItsBoundStaysSoThroughAFlood_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("dialCode");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("wrongCodes"); // else codes sent
        QTest::newRow("forgotten password, wrong codes") << "generateOtp" << "91" << "9876543210" << true;
        QTest::newRow("forgotten password, codes sent") << "generateOtp" << "91" << "9876543210" << false;
        QTest::newRow("phone change, wrong codes") << "sendOtp" << "44" << "7400123456" << true;
        QTest::newRow("phone change, codes sent") << "sendOtp" << "44" << "7400123456" << false;
    }
    void anAccountOneShortOfItsBoundStaysSoThroughAFlood()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, dialCode);
        QFETCH(QString, mobile);
        QFETCH(bool, wrongCodes);
        constexpr int kPlaces = 8;
        m_backend->state().oneTimePasswords().setMaxNumbers(kPlaces);
        const QString token = m_backend->issueTokens("101").accessToken;
        const auto askCode = [&] {
            return endpoint == QLatin1String("generateOtp")
                ? post(endpoint, form({{"mobile", mobile}, {"dial_code", dialCode}}))
                : post(endpoint, form({{"mobile_no", mobile}, {"dial_code", dialCode}, {"customer_id", "101"}}), token);
        };
        const auto typeWrongCode = [this](const QString &dial, const QString &number) {
            const QString sent = smsCode(dial, number);
            return post("verifyOtp", form({{"mobile_no", number}, {"otp", sent == "0000" ? "1111" : "0000"},
                                           {"dial_code", dial}}));
        };
        if (wrongCodes) {
            for (int wrong = 0; wrong < OneTimePasswords::kWrongTriesPerWindow - 1; ++wrong) {
                const int tryOfCode = wrong % OneTimePasswords::kTries;
                if (tryOfCode == 0)
                    QVERIFY(askCode().status());
                QCOMPARE(typeWrongCode(dialCode, mobile).message(),
                         tryOfCode == OneTimePasswords::kTries - 1
                             ? QString("Too many wrong attempts, please request a new OTP")
                             : QString("Invalid OTP"));
            }
        } else {
            for (int i = 0; i < OneTimePasswords::kCodesPerWindow - 1; ++i)
                QVERIFY(askCode().status());
        }

        for (int i = 0; i < 3 * kPlaces; ++i) {
            const QString madeUp = QString::number(7500000000LL + i);
            QVERIFY(post("sendOtp", form({{"mobile_no", madeUp}, {"dial_code", "44"}})).status());
            QCOMPARE(typeWrongCode("44", madeUp).message(), QString("Invalid OTP"));
        }

        // The last code within the account's bound, then one wrong code or one code too many.
        QVERIFY(askCode().status());
        const Answer refused = wrongCodes ? typeWrongCode(dialCode, mobile) : askCode();
        QCOMPARE(refused.envelope().value("code").toInt(), 429001);
        QCOMPARE(refused.message(), QString("Too many attempts for this mobile number, please wait 60 minutes and try again"));
        // A number no one has asked for gets a code at once.
        QVERIFY(post("sendOtp", form({{"mobile_no", "7400777777"}, {"dial_code", "44"}})).status());
    }

    // A phone change names its customer in the form: it is answered for that customer's own valid
    // access token only. A missing, unknown or expired token gets the answer of every signed-in
    // request; another's token and an id of no account get one answer. A refused change spends
    // none of the account's codes: the demo's forgotten password still gets its code after as many
    // as the account's bound.
    void aPhoneChangeIsAnsweredOnlyForItsOwnCustomer_data()
    {
        QTest::addColumn<QString>("tokenOf"); // the customer whose token is sent; "-": none, "?": made up
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<int>("code"); // 200: sent
        QTest::addColumn<QString>("message");
        const QString notSignedIn = "Not signed in: missing or unknown access token";
        const QString notYours = "Please sign in to change your mobile number";
        QTest::newRow("no token") << "-" << false << "101" << 410000 << notSignedIn;
        QTest::newRow("unknown token") << "?" << false << "101" << 410000 << notSignedIn;
        QTest::newRow("expired token") << "101" << true << "101" << 410000 << "Access token expired";
        QTest::newRow("another customer's token") << "102" << false << "101" << 401001 << notYours;
        QTest::newRow("an id of no account") << "101" << false << "999" << 401001 << notYours;
        QTest::newRow("own token") << "101" << false << "101" << 200 << "OTP sent to your mobile number";
    }
    void aPhoneChangeIsAnsweredOnlyForItsOwnCustomer()
    {
        QFETCH(QString, tokenOf);
        QFETCH(bool, expired);
        QFETCH(QString, customerId);
        QFETCH(int, code);
        QFETCH(QString, message);
        QString token = tokenOf == "?" ? "made-up-token" : QString();
        if (tokenOf.startsWith('1'))
            token = m_backend->issueTokens(tokenOf).accessToken;
        if (expired)
            m_backend->expireAccessToken(token);
        const auto smsSent = [this, before = m_backend->state().sms().sent().size()] {
            return int(m_backend->state().sms().sent().size() - before);
        };
        for (int i = 0; i < OneTimePasswords::kCodesPerWindow; ++i) {
            const QString madeUp = QString::number(7600000000LL + i);
            const Answer answer =
                post("sendOtp", form({{"mobile_no", madeUp}, {"dial_code", "44"}, {"customer_id", customerId}}), token);
            QCOMPARE(answer.envelope().value("code").toInt(), code);
            QCOMPARE(answer.message(), message);
        }
        QCOMPARE(smsSent(), code == 200 ? OneTimePasswords::kCodesPerWindow : 0);
        // The account's own changes count on it; nothing else does.
        const Answer forgotten = post("generateOtp", form({{"mobile", "9876543210"}, {"dial_code", "91"}}));
        QCOMPARE(forgotten.envelope().value("code").toInt(), code == 200 ? 429001 : 200);
        QCOMPARE(smsSent(), code == 200 ? OneTimePasswords::kCodesPerWindow : 1);
    }

    // Printing is bounded in rate for numbers of no account only: a trickle of made-up numbers that
    // keeps that rate spent hides neither the demo's forgotten password's code nor the code of a phone
    // change the demo asked signed in, which are printed at once.
    void anAccountsCodeIsPrintedThroughATrickle()
    {
        SmsOutbox &sms = m_backend->state().sms();
        // Codes lines only; the clock starts past any burst the tests before spent.
        QList<QByteArray> printed;
        qint64 now = steadyclock::milliseconds() + SmsOutbox::kShownWindowMs;
        sms.setClock([&now] { return now; });
        sms.setPrinter([&printed](const QByteArray &line) {
            if (line.startsWith("SMS to "))
                printed.append(line);
        });
        constexpr int kLines = 2;
        constexpr qint64 kWindowMs = 10000; // a line back every 5 s of the test's clock
        sms.setShownRate(kLines, kWindowMs);
        const auto restore = qScopeGuard([&sms] {
            sms.setClock(steadyclock::milliseconds);
            sms.setShownRate(SmsOutbox::kShownLines, SmsOutbox::kShownWindowMs);
            sms.setPrinter([](const QByteArray &) {});
        });
        const auto sendMadeUp = [this](int i) {
            QVERIFY(post("sendOtp", form({{"mobile_no", QString::number(7510000000LL + i)}, {"dial_code", "44"}})).status());
        };

        // The burst spent, then one made-up number each time a line comes back.
        for (int i = 0; i < kLines; ++i)
            sendMadeUp(i);
        for (int i = kLines; i < kLines + 3; ++i) {
            now += kWindowMs / kLines;
            sendMadeUp(i);
        }
        QCOMPARE(printed.size(), kLines + 3);

        QVERIFY(post("generateOtp", form({{"mobile", "9876543210"}, {"dial_code", "91"}})).status());
        QCOMPARE(printed.size(), kLines + 4);
        QVERIFY(printed.last().startsWith("SMS to +91 9876543210: "));
        QVERIFY(printed.last().endsWith(smsCode("91", "9876543210").toLatin1()));

        const QString demo = m_backend->issueTokens("101").accessToken;
        QVERIFY(post("sendOtp", form({{"mobile_no", "7400555666"}, {"dial_code", "44"}, {"customer_id", "101"}}), demo)
                    .status());
        QCOMPARE(printed.size(), kLines + 5);
        QVERIFY(printed.last().startsWith("SMS to +44 7400555666: "));

        // A made-up number's code meanwhile is still only counted.
        sendMadeUp(99);
        QCOMPARE(printed.size(), kLines + 5);
    }

    void setThenChangeChecksTheCurrentPassword()
    {
        const QString facebookOnly = m_backend->issueTokens("103").accessToken;
        QVERIFY(!post("setPassword", form({{"password", "First#1"}, {"confirm_password", "First#1"}})).status());
        QVERIFY(post("setPassword", form({{"password", "First#1"}, {"confirm_password", "First#1"}}), facebookOnly).status());
        QVERIFY(signsIn("lee.chen@quorvantel.test", "First#1", ""));
        QCOMPARE(m_backend->state().accountById("103")->record.value("is_password_set").toInt(), 1);
        // Once set, only a change with the current password replaces it.
        QVERIFY(!post("setPassword", form({{"password", "Other#1"}, {"confirm_password", "Other#1"}}), facebookOnly).status());

        const QByteArray wrongCurrent = "password=Second%232&confirm_password=Second%232&confirm_password=Wrong%231";
        const Answer refused = post("changePassword", wrongCurrent, facebookOnly);
        QVERIFY(!refused.status());
        QCOMPARE(refused.message(), QString("Current password is incorrect"));
        const QByteArray right = "password=Second%232&confirm_password=Second%232&confirm_password=First%231";
        QVERIFY(post("changePassword", right, facebookOnly).status());
        QVERIFY(signsIn("lee.chen@quorvantel.test", "Second#2", ""));
        QVERIFY(!signsIn("lee.chen@quorvantel.test", "First#1", ""));
    }
};

QTEST_GUILESS_MAIN(OtpAccountsTest)
#include "tst_otpaccounts.moc"
