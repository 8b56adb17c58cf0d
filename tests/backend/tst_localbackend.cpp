// The local backend over real HTTP on 127.0.0.1: sign-in, token refresh, access checks, the request
// journal, fault injection and the image folder.
#include "HttpFront.h"
#include "ImageFolder.h"
#include "LiveChannel.h"
#include "LocalBackend.h"
#include "PasswordHash.h"
#include "platform/foundation/FreedMemory.h"
#include "support/BackendProcess.h"
#include "support/RawClient.h"
#include "support/ResidentMemory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// One reply as the tests see it. The transport error, the HTTP status, the Content-Type and the
// raw body are copied out of the QNetworkReply. The accessors read the body as the backend's JSON
// envelope of status, code, message and data.
struct Answer
{
    // Client::wait sets TimeoutError when the reply has not finished within its cap. Any other
    // value comes from the reply itself.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when the reply carries no HTTP status, as when the connection closes before any
    // answer.
    int httpStatus = 0;
    QByteArray contentType;
    QByteArray body;

    // The body is parsed again on every call. A body that is not a JSON object gives an empty
    // object, so status() reads false, code() 0, message() empty and data() an empty object.
    QJsonObject envelope() const { return QJsonDocument::fromJson(body).object(); }
    bool status() const { return envelope().value(QStringLiteral("status")).toBool(); }
    int code() const { return envelope().value(QStringLiteral("code")).toInt(); }
    QString message() const { return envelope().value(QStringLiteral("message")).toString(); }
    QJsonObject data() const { return envelope().value(QStringLiteral("data")).toObject(); }
};

// A client as the app talks to the backend: the access token in "authentication", bodies as given.
class Client
{
public:
    // The base is kept as text and paths are joined to it by plain concatenation. Every path
    // passed in therefore starts with a slash, and the base must not end with one.
    explicit Client(const QUrl &base) : m_base(base.toString()) {}

    // Only a null token leaves the header out. An empty but non-null array, as the "empty" row of
    // accessChecks sets, still sends "authentication" with no value. A default-constructed array
    // (the "none" row) sends no header at all.
    QNetworkRequest request(const QString &path, const QByteArray &token = QByteArray()) const
    {
        QNetworkRequest request(QUrl(m_base + path));
        if (!token.isNull())
            request.setRawHeader("authentication", token);
        return request;
    }
    // Sends a GET under the API prefix. Any query must already be percent-encoded by the caller,
    // because it is appended as text.
    Answer api(const QString &endpointAndQuery, const QByteArray &token = QByteArray())
    {
        return get(request(QStringLiteral("/quorvantel/api/") + endpointAndQuery, token));
    }
    // The body is posted exactly as given, so callers encode it themselves. Tests such as
    // loginDecodesPlusAndPercent depend on sending "+" and "%2B" apart.
    Answer form(const QString &endpoint, const QByteArray &body, const QByteArray &token = QByteArray())
    {
        QNetworkRequest r = request(QStringLiteral("/quorvantel/api/") + endpoint, token);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return wait(m_manager.post(r, body));
    }
    Answer get(const QNetworkRequest &request) { return wait(m_manager.get(request)); }
    Answer post(const QNetworkRequest &request, const QByteArray &body)
    {
        return wait(m_manager.post(request, body));
    }
    // The manager is exposed so a test can start a request without blocking, as
    // delayHoldsTheAnswerAndSurvivesAGoneClient does, and then finish it with wait().
    QNetworkAccessManager &manager() { return m_manager; }

    // Blocks in a local event loop until the reply finishes or 10 s pass, whichever comes first.
    // It then copies everything the tests check out of the reply. The reply is static-free of any
    // Client state, so replies started through manager() can be waited on as well.
    static Answer wait(QNetworkReply *reply)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The timer uses the loop as its context, so it cannot fire into a loop that has already
        // returned. The cap keeps a backend that never answers from hanging the whole run.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // A reply that finished before the connection was made will not emit finished again.
        // Entering the loop for it would wait the full 10 s.
        if (!reply->isFinished())
            loop.exec();
        Answer answer;
        // A reply still running after the cap reads as TimeoutError. dropOnceClosesOneConnection
        // uses this to tell a closed connection from a silent one.
        answer.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
        answer.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.body = reply->readAll();
        // The reply is freed on a later pass of the event loop, after its status, header and body
        // have already been read out.
        reply->deleteLater();
        return answer;
    }

private:
    QString m_base;
    QNetworkAccessManager m_manager;
};

// Builds a login_type=1 form. The user name and password are percent-encoded, so "Demo@1234"
// travels as "Demo%401234". The dial code is appended unencoded, and the device fields are fixed.
QByteArray passwordLoginBody(const QByteArray &userName, const QByteArray &password,
                             const QByteArray &dialCode)
{
    return "user_name=" + userName.toPercentEncoding() + "&password=" + password.toPercentEncoding()
        + "&login_type=1&device_id=1234567890&device_type=2&dial_code=" + dialCode;
}

// Builds a login_type=2 form: an empty password, a fixed full name "New Person", the login id sent
// raw and the access token percent-encoded. facebookLoginMakesOneAccountPerIdentity checks the
// full name on the account this creates.
QByteArray facebookLoginBody(const QByteArray &email, const QByteArray &loginId,
                             const QByteArray &accessToken)
{
    return "user_name=" + email.toPercentEncoding()
        + "&password=&login_type=2&device_id=1234567890&device_type=2&dial_code="
          "&full_name=New%20Person&login_id="
        + loginId + "&access_token=" + accessToken.toPercentEncoding();
}

// The multipart body the app builds: CRLF before every boundary, no part Content-Type lines.
const QByteArray kBoundary = "---------------------------14737809831466499882746641449";

// Each part is led by CRLF and "--" plus the boundary, so the body opens with a CRLF preamble. The
// image part, named "image" with filename "image.jpg", comes last. For example {{"a","1"}} with no
// image gives CRLF--B CRLF, the disposition line, a blank line, "1", then CRLF--B-- CRLF.
QByteArray appMultipartBody(const QList<QPair<QByteArray, QByteArray>> &textParts,
                            const QByteArray &image)
{
    QByteArray body;
    for (const auto &part : textParts) {
        body += "\r\n--" + kBoundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + part.first + "\"\r\n\r\n" + part.second;
    }
    // Only a null array leaves the image part out. A non-null empty array would still add an empty
    // image part.
    if (!image.isNull()) {
        body += "\r\n--" + kBoundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"image\"; filename=\"image.jpg\"\r\n\r\n";
        body += image;
    }
    // With no parts and no image, only this closing delimiter is written. That is the "only the
    // closing boundary" row.
    body += "\r\n--" + kBoundary + "--\r\n";
    return body;
}

// QVERIFY here returns from this helper only. A failed open records a failure, but the calling
// test goes on. The QFile closes and flushes when it leaves scope, before the caller reads the
// file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each slot, and each data row of a slot, runs against a fresh in-process backend that init starts
// and cleanup stops. Tokens, faults, delays, journals and fixtures never carry over from one to
// the next.
class TestLocalBackend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void passwordLogin_data();
    void passwordLogin();
    void loginDecodesPlusAndPercent();
    void facebookLogin_data();
    void facebookLogin();
    void facebookLoginMakesOneAccountPerIdentity();
    void refreshRotatesAndRefusesReuse();
    void accessChecks_data();
    void accessChecks();

    void journalKeepsFormRequest();
    void journalParsesMultipart_data();
    void journalParsesMultipart();

    void answerOnceReplacesOneAnswer();
    void dropOnceClosesOneConnection();
    void delayHoldsTheAnswerAndSurvivesAGoneClient();

    void bodiesOverTheLimitAreRefusedUnread_data();
    void bodiesOverTheLimitAreRefusedUnread();
    void connectionsHaveAByteCap();
    void oneLargeAnswerGoesOutWhole();
    void journalsKeepTheNewestWithinTheirBounds();

    void servesImages();
    void imageFolderStaysInsideRoot_data();
    void imageFolderStaysInsideRoot();
    void badFixtureKeepsState();
    void executableServesUntilTerminated();

private:
    // Mints a token pair directly on the backend, without an HTTP sign-in, and returns the access
    // token as header bytes. For a customer the backend does not know, badFixtureKeepsState shows
    // the token comes back empty.
    QByteArray signIn(const QString &customerId)
    {
        return m_backend->issueTokens(customerId).accessToken.toUtf8();
    }

    // The client is declared after the backend, and cleanup also resets it first. Its manager and
    // connections go before the server they talk to.
    std::unique_ptr<LocalBackend> m_backend;
    std::unique_ptr<Client> m_client;
};

void TestLocalBackend::init()
{
    m_backend = std::make_unique<LocalBackend>();
    QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
    QVERIFY(m_backend->httpPort() != 0);
    QCOMPARE(m_backend->baseUrl(),
             QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_backend->httpPort())));
    m_client = std::make_unique<Client>(m_backend->baseUrl());
}

void TestLocalBackend::cleanup()
{
    m_client.reset();
    m_backend.reset();
}

// An empty customerId marks a refusal. Refusals for missing or unusable fields carry 400001, and
// refusals for credentials that match no account carry 400002.
void TestLocalBackend::passwordLogin_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("customerId"); // empty: refused
    QTest::addColumn<int>("code");

    // Number 9876543210 under dial code 91 with "Demo@1234" signs in as customer 101.
    QTest::newRow("phone") << passwordLoginBody("9876543210", "Demo@1234", "91") << "101" << 200;
    // The e-mail is found whatever its case, and it needs no dial code.
    QTest::newRow("e-mail in capitals")
        << passwordLoginBody("DEMO@Quorvantel.TEST", "Demo@1234", "") << "101" << 200;
    QTest::newRow("second account") << passwordLoginBody("7400900123", "Asha#2024", "44") << "102"
                                    << 200;
    // The password is compared case by case. "demo@1234" differs from the stored one only in its
    // first letter and is refused.
    QTest::newRow("wrong password") << passwordLoginBody("9876543210", "demo@1234", "91") << ""
                                    << 400002;
    QTest::newRow("number under another dial code")
        << passwordLoginBody("9876543210", "Demo@1234", "44") << "" << 400002;
    // A phone number sent with an empty dial code matches no account, even though the same number
    // works under 91.
    QTest::newRow("phone number without dial code")
        << passwordLoginBody("9876543210", "Demo@1234", "") << "" << 400002;
    // An account with no password set cannot sign in with login_type 1, whatever password is sent.
    QTest::newRow("account without password")
        << passwordLoginBody("lee.chen@quorvantel.test", "anything", "") << "" << 400002;
    QTest::newRow("empty user name") << passwordLoginBody("", "Demo@1234", "91") << "" << 400001;
    QTest::newRow("empty password") << passwordLoginBody("9876543210", "", "91") << "" << 400001;
    QTest::newRow("unknown login type")
        << QByteArray("user_name=9876543210&password=Demo%401234&login_type=7&dial_code=91") << ""
        << 400001;
    QTest::newRow("no fields") << QByteArray() << "" << 400001;
}

// Both outcomes are checked for the same envelope shape: content type exactly application/json, a
// non-empty message, and an auth_key only on success.
void TestLocalBackend::passwordLogin()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, customerId);
    QFETCH(int, code);

    const Answer answer = m_client->form(QStringLiteral("login"), body);
    QCOMPARE(answer.error, QNetworkReply::NoError);
    QCOMPARE(answer.contentType, QByteArray("application/json"));
    QCOMPARE(answer.status(), !customerId.isEmpty());
    QCOMPARE(answer.code(), code);
    QVERIFY(!answer.message().isEmpty());
    const QJsonObject data = answer.data();
    if (customerId.isEmpty()) {
        QVERIFY(!data.contains(QStringLiteral("auth_key")));
        return;
    }

    // BackendState::idText turns the customer_id value into text, so it compares with the string
    // column.
    QCOMPARE(BackendState::idText(data.value(QStringLiteral("customer_id"))), customerId);
    // The signed-in record must carry every field the app reads after login.
    for (const char *key : {"auth_key", "refresh_token", "personal_image", "business_image",
                            "default_profile", "is_password_set", "user_id"})
        QVERIFY2(data.contains(QLatin1String(key)), key);
    // Neither the stored hash nor a password field may leak into the record sent back.
    QVERIFY(!data.contains(QStringLiteral("password_hash")));
    QVERIFY(!data.contains(QStringLiteral("password")));
    QVERIFY(data.value(QStringLiteral("auth_key")).toString()
            != data.value(QStringLiteral("refresh_token")).toString());

    // The access token signs the caller in as that customer.
    const Answer echo = m_client->api(QStringLiteral("echo"),
                                      data.value(QStringLiteral("auth_key")).toString().toUtf8());
    // echo reports the customer the token signs in, as a string.
    QVERIFY(echo.status());
    QCOMPARE(echo.data().value(QStringLiteral("customer_id")).toString(), customerId);
}

// The server splits the form on "&", turns "+" into a space, and only then percent-decodes. So
// "a+b%2Bc%26d%C3%A9" becomes "a b+c&d" followed by the accented letter, and "x%2By%40..." becomes
// "x+y@...". Decoding in the other order would turn the "%2B" into a space too.
void TestLocalBackend::loginDecodesPlusAndPercent()
{
    // A password with a space, a plus, an ampersand and a non-ASCII letter, sent as "+" and %XX.
    const QString password = QStringLiteral("a b+c&d\u00e9");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QJsonObject account{{QStringLiteral("customer_id"), 7},
                              {QStringLiteral("email"), QStringLiteral("x+y@example.test")},
                              {QStringLiteral("password_hash"), PasswordHash::make(password, 1000)}};
    writeFile(dir.filePath(QStringLiteral("f.json")),
              QJsonDocument(QJsonObject{{QStringLiteral("accounts"), QJsonArray{account}}}).toJson());
    // The fixture's account 7, with its e-mail and hash, becomes available to sign in.
    QVERIFY(m_backend->loadFixture(dir.filePath(QStringLiteral("f.json"))));

    const QByteArray body = "user_name=x%2By%40example.test&password=a+b%2Bc%26d%C3%A9&login_type=1"
                            "&device_id=1&device_type=2&dial_code=";
    const Answer answer = m_client->form(QStringLiteral("login"), body);
    QVERIFY2(answer.status(), qPrintable(answer.message()));
    QCOMPARE(answer.data().value(QStringLiteral("customer_id")).toInt(), 7);
    // The journal keeps the decoded field values, not the raw text.
    QCOMPARE(m_backend->journal().last().field(QStringLiteral("password")), password);
    QCOMPARE(m_backend->journal().last().field(QStringLiteral("user_name")),
             QStringLiteral("x+y@example.test"));

    // Undecoded, the same text does not sign in.
    const QByteArray literal = "user_name=x%2By%40example.test&password=a%2Bb%2Bc%26d%C3%A9"
                               "&login_type=1&device_id=1&device_type=2&dial_code=";
    // Here "%2B" stands where "+" stood, so the password decodes to "a+b+c&d..." with no space. It
    // fails against the stored hash with the wrong-credentials code.
    QCOMPARE(m_client->form(QStringLiteral("login"), literal).code(), 400002);
}

// Only the exact pairing of login id and token known to the backend is accepted. A forged token,
// no token, a token presented for another id, and no id are all refused.
void TestLocalBackend::facebookLogin_data()
{
    QTest::addColumn<QByteArray>("loginId");
    QTest::addColumn<QByteArray>("accessToken");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("verified") << QByteArray("10150000000000103") << QByteArray("demo-facebook-token")
                              << true;
    QTest::newRow("token of no one") << QByteArray("10150000000000103") << QByteArray("forged")
                                     << false;
    QTest::newRow("no token") << QByteArray("10150000000000103") << QByteArray() << false;
    QTest::newRow("token for another id") << QByteArray("10150000000000999")
                                          << QByteArray("demo-facebook-token") << false;
    QTest::newRow("no id") << QByteArray() << QByteArray("demo-facebook-token") << false;
}

// The account used has no password (see passwordLogin's "account without password" row). A
// login_type=2 sign-in still succeeds for it as customer 103, with is_password_set 0.
void TestLocalBackend::facebookLogin()
{
    QFETCH(QByteArray, loginId);
    QFETCH(QByteArray, accessToken);
    QFETCH(bool, accepted);

    const Answer answer = m_client->form(
        QStringLiteral("login"), facebookLoginBody("lee.chen@quorvantel.test", loginId, accessToken));
    QCOMPARE(answer.status(), accepted);
    if (!accepted) {
        QVERIFY(!answer.message().isEmpty());
        QVERIFY(!answer.data().contains(QStringLiteral("auth_key")));
        return;
    }
    QCOMPARE(answer.data().value(QStringLiteral("customer_id")).toInt(), 103);
    QCOMPARE(answer.data().value(QStringLiteral("is_password_set")).toInt(), 0);
    QVERIFY(!answer.data().value(QStringLiteral("auth_key")).toString().isEmpty());
}

// The fixture holds one account, 7, and one token entry for login id 555. The entry stores the
// SHA-256 hex of "tok", so the backend matches the hash of the token it is sent. The first sign-in
// creates customer 8 from the sent e-mail and full name. Sending the same body again finds 8
// rather than creating another account.
void TestLocalBackend::facebookLoginMakesOneAccountPerIdentity()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QJsonObject fixture{
        {QStringLiteral("accounts"), QJsonArray{QJsonObject{{QStringLiteral("customer_id"), 7}}}},
        {QStringLiteral("facebook_tokens"),
         QJsonArray{QJsonObject{
             {QStringLiteral("login_id"), QStringLiteral("555")},
             {QStringLiteral("access_token_sha256"),
              QString::fromLatin1(QCryptographicHash::hash("tok", QCryptographicHash::Sha256).toHex())}}}}};
    writeFile(dir.filePath(QStringLiteral("f.json")), QJsonDocument(fixture).toJson());
    QVERIFY(m_backend->loadFixture(dir.filePath(QStringLiteral("f.json"))));

    const QByteArray body = facebookLoginBody("new@example.test", "555", "tok");
    const Answer first = m_client->form(QStringLiteral("login"), body);
    QVERIFY2(first.status(), qPrintable(first.message()));
    const QJsonObject record = first.data();
    QCOMPARE(record.value(QStringLiteral("customer_id")).toInt(), 8);
    QCOMPARE(record.value(QStringLiteral("full_name")).toString(), QStringLiteral("New Person"));
    QCOMPARE(record.value(QStringLiteral("email")).toString(), QStringLiteral("new@example.test"));
    QCOMPARE(record.value(QStringLiteral("is_password_set")).toInt(), 0);

    const Answer second = m_client->form(QStringLiteral("login"), body);
    QCOMPARE(second.data().value(QStringLiteral("customer_id")).toInt(), 8);
}

// Two pairs exist for customer 101: one from the HTTP sign-in and one issued directly, standing
// for a second device. The lambda calls getToken with the refresh token percent-encoded, so any
// reserved character in it survives the query, and with the customer id it must belong to.
void TestLocalBackend::refreshRotatesAndRefusesReuse()
{
    const Answer login =
        m_client->form(QStringLiteral("login"), passwordLoginBody("9876543210", "Demo@1234", "91"));
    QVERIFY(login.status());
    const TokenStore::Pair otherDevice = m_backend->issueTokens(QStringLiteral("101"));
    const QString first = login.data().value(QStringLiteral("refresh_token")).toString();
    auto refresh = [this](const QString &token, const QString &customerId) {
        return m_client->api(QStringLiteral("getToken?refresh_token=%1&customer_id=%2")
                                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(token)), customerId));
    };

    // The wrong customer is refused and does not spend the token.
    const Answer mismatched = refresh(first, QStringLiteral("102"));
    // The mismatch is refused with 400005, and the same token still rotates successfully on the
    // next call.
    QCOMPARE(mismatched.status(), false);
    QCOMPARE(mismatched.code(), 400005);

    const Answer rotated = refresh(first, QStringLiteral("101"));
    QVERIFY2(rotated.status(), qPrintable(rotated.message()));
    // getToken goes out with a null token, so no authentication header is sent. Refreshing works
    // without a valid access token.
    QVERIFY(!m_backend->journal().last().hasHeader("authentication"));
    QJsonObject data = rotated.data();
    // Both tokens are taken out of the data, so what is left can be compared field by field with
    // the login record minus its own tokens.
    const QString second = data.take(QStringLiteral("refresh_token")).toString();
    const QString access = data.take(QStringLiteral("auth_key")).toString();
    QVERIFY(!second.isEmpty() && second != first);
    QVERIFY(!access.isEmpty()
            && access != login.data().value(QStringLiteral("auth_key")).toString());
    QJsonObject loginRecord = login.data();
    loginRecord.remove(QStringLiteral("auth_key"));
    loginRecord.remove(QStringLiteral("refresh_token"));
    QCOMPARE(data, loginRecord); // the same user record as the sign-in

    QVERIFY(m_client->api(QStringLiteral("echo"), access.toUtf8()).status());
    // The access token of the replaced pair is refused from now on, as an expired one is; the
    // pair of another sign-in of the same account is not touched.
    const QByteArray replaced = login.data().value(QStringLiteral("auth_key")).toString().toUtf8();
    // 410000 is the same code an expired or unknown token gets.
    QCOMPARE(m_client->api(QStringLiteral("echo"), replaced).code(), 410000);
    // Rotating the sign-in's pair leaves the directly issued pair for the same customer working.
    QCOMPARE(m_client->api(QStringLiteral("echo"), otherDevice.accessToken.toUtf8()).code(), 200);

    // Each of these is refused with 400005 and no new tokens: the already rotated first token, a
    // string never issued, and an empty value.
    for (const QString &spent : {first, QStringLiteral("not-a-token"), QString()}) {
        const Answer refused = refresh(spent, QStringLiteral("101"));
        QCOMPARE(refused.status(), false);
        QCOMPARE(refused.code(), 400005);
        QVERIFY(!refused.data().contains(QStringLiteral("auth_key")));
    }
    // The new refresh token works exactly once. Its second use is refused like any spent token.
    QVERIFY(refresh(second, QStringLiteral("101")).status());
    QCOMPARE(refresh(second, QStringLiteral("101")).code(), 400005);
}

// Each row names how the header is set up, not the header text itself.
void TestLocalBackend::accessChecks_data()
{
    QTest::addColumn<QString>("token"); // "valid", "expired", "short-lived", "unknown", "empty", "none"
    QTest::addColumn<int>("code");

    QTest::newRow("valid") << "valid" << 200;
    QTest::newRow("expired now") << "expired" << 410000;
    QTest::newRow("lifetime over") << "short-lived" << 410000;
    QTest::newRow("unknown") << "unknown" << 410000;
    QTest::newRow("empty header") << "empty" << 410000;
    QTest::newRow("no header") << "none" << 410000;
}

// "expired" expires a freshly issued token. "short-lived" sets a zero lifetime before issuing, so
// the token is already over when used. "unknown" is a value the backend never issued. "empty"
// sends the header with no value, and "none" leaves the header null so it is not sent. Every case
// except "valid" gets 410000.
void TestLocalBackend::accessChecks()
{
    QFETCH(QString, token);
    QFETCH(int, code);

    QByteArray header;
    if (token == QLatin1String("valid")) {
        header = signIn(QStringLiteral("102"));
    } else if (token == QLatin1String("expired")) {
        header = signIn(QStringLiteral("102"));
        m_backend->expireAccessToken(QString::fromUtf8(header));
    } else if (token == QLatin1String("short-lived")) {
        // The zero lifetime applies to tokens issued after this call. It does not reach other
        // rows, because init builds a new backend for each one.
        m_backend->setAccessTokenLifetime(0);
        header = signIn(QStringLiteral("102"));
    } else if (token == QLatin1String("unknown")) {
        header = "c29tZSBvdGhlciB0b2tlbg";
    } else if (token == QLatin1String("empty")) {
        header = "";
    }

    const Answer answer = m_client->api(QStringLiteral("echo"), header);
    QCOMPARE(answer.code(), code);
    QCOMPARE(answer.status(), code == 200);
    // Refusals must still carry a human-readable message.
    if (code != 200)
        QVERIFY(!answer.message().isEmpty());
    else
        QCOMPARE(answer.data().value(QStringLiteral("customer_id")).toString(), QStringLiteral("102"));
}

// One POST to echo with a query and a form body. Its journal entry must keep the raw method, the
// path without the query, the endpoint, the raw and decoded query, headers, the raw body, the
// customer from the token, and the decoded fields in order.
void TestLocalBackend::journalKeepsFormRequest()
{
    const QByteArray token = signIn(QStringLiteral("101"));
    QNetworkRequest request = m_client->request(QStringLiteral("/quorvantel/api/echo?k=v+w%2B&e="), token);
    const QByteArray body = "a=1+2&b=x%2By%26z&c=%E2%82%AC&&d&plus=+";
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The journal is cleared after signIn and before the post, so the post is its only entry.
    m_backend->clearJournal();
    const Answer answer = m_client->post(request, body);
    QVERIFY(answer.status());

    QCOMPARE(m_backend->journal().size(), 1);
    const ReceivedRequest entry = m_backend->journal().first();
    QCOMPARE(entry.method, QByteArray("POST"));
    QCOMPARE(entry.path, QStringLiteral("/quorvantel/api/echo"));
    QCOMPARE(entry.endpoint, QStringLiteral("echo"));
    QCOMPARE(entry.rawQuery, QByteArray("k=v+w%2B&e="));
    QCOMPARE(entry.queryValue(QStringLiteral("k")), QStringLiteral("v w+"));
    // The header was sent as "authentication" and is looked up as "Authentication", so lookup
    // ignores case.
    QCOMPARE(entry.header("Authentication"), token);
    QCOMPARE(entry.header("content-length"), QByteArray::number(body.size()));
    QCOMPARE(entry.body, body);
    QCOMPARE(entry.customerId, QStringLiteral("101"));
    // From "a=1+2&b=x%2By%26z&c=%E2%82%AC&&d&plus=+": "+" becomes a space and %XX is decoded as
    // UTF-8. The empty piece between "&&" is skipped. "d" with no "=" gives an empty value, and
    // "plus=+" gives one space.
    const QList<QPair<QString, QString>> fields{{"a", "1 2"},
                                                {"b", "x+y&z"},
                                                {"c", QStringLiteral("\u20ac")},
                                                {"d", ""},
                                                {"plus", " "}};
    QCOMPARE(entry.formFields, fields);
    // echo answers with the same decoded fields, so "b" comes back as "x+y&z".
    QCOMPARE(answer.data().value(QStringLiteral("fields")).toObject().value(QStringLiteral("b")),
             QJsonValue(QStringLiteral("x+y&z")));

    m_backend->clearJournal();
    QVERIFY(m_backend->journal().isEmpty());
}

// A row lists the expected parts in order. The filename is "-" for a text part, and bytes must
// match exactly. When wellFormed is false, only a parse error is expected.
void TestLocalBackend::journalParsesMultipart_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("names");     // in order
    QTest::addColumn<QStringList>("filenames"); // "-" for a text part
    QTest::addColumn<QList<QByteArray>>("bytes");
    QTest::addColumn<bool>("wellFormed");

    const QByteArray appType = "multipart/form-data; boundary=" + kBoundary;
    // Image bytes that look like line ends and a near-boundary must come through untouched.
    const QByteArray image = QByteArray("\xff\xd8\xff\xe0\r\n--", 8) + kBoundary.left(20)
        + QByteArray("\r\n\x00\x01\xff\xd9", 6);

    // The image holds CRLF and "--" followed by just the first 20 characters of the boundary. That
    // is not a full delimiter, so the image must arrive whole instead of being cut there.
    QTest::newRow("app shape: text part then image")
        << appType << appMultipartBody({{"friendly_status", "1"}}, image)
        << QStringList{"friendly_status", "image"} << QStringList{"-", "image.jpg"}
        << QList<QByteArray>{"1", image} << true;
    // Values are kept byte for byte: the UTF-8 letter, an empty value, and a CRLF inside the value
    // of "x".
    QTest::newRow("several text parts, UTF-8 and empty")
        << appType
        << appMultipartBody({{"full_name", "Zo\xc3\xab Smith"}, {"hobbies", ""}, {"x", "a\r\nb"}},
                            QByteArray())
        << QStringList{"full_name", "hobbies", "x"} << QStringList{"-", "-", "-"}
        << QList<QByteArray>{"Zo\xc3\xab Smith", "", "a\r\nb"} << true;
    // A body that is only the closing delimiter parses cleanly and gives no parts.
    QTest::newRow("only the closing boundary")
        << appType << appMultipartBody({}, QByteArray()) << QStringList() << QStringList()
        << QList<QByteArray>() << true;
    // The quoted boundary "b;1" must be unquoted without splitting at its ";". The ";" inside the
    // quoted filename stays part of it. The body opens straight with the delimiter, and a part's
    // Content-Type line is allowed.
    QTest::newRow("quoted boundary, no preamble, part content type")
        << QByteArray("multipart/form-data; boundary=\"b;1\"")
        << QByteArray("--b;1\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a;b.jpg\"\r\n"
                      "Content-Type: image/jpeg\r\n\r\nJPEG\r\n--b;1--\r\n")
        << QStringList{"f"} << QStringList{"a;b.jpg"} << QList<QByteArray>{"JPEG"} << true;
    // Without a closing delimiter the body is a parse error, even though one part's head is
    // complete.
    QTest::newRow("never closed") << appType
                                  << QByteArray("\r\n--" + kBoundary
                                                + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1")
                                  << QStringList() << QStringList() << QList<QByteArray>() << false;
    // With no boundary parameter there is nothing to split on, so the body is a parse error.
    QTest::newRow("no boundary parameter")
        << QByteArray("multipart/form-data") << appMultipartBody({{"a", "1"}}, QByteArray())
        << QStringList() << QStringList() << QList<QByteArray>() << false;
}

// echo answers with status true even for a malformed body, and the journal keeps the raw body
// either way. Only the parsed parts depend on well-formedness.
void TestLocalBackend::journalParsesMultipart()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, names);
    QFETCH(QStringList, filenames);
    QFETCH(QList<QByteArray>, bytes);
    QFETCH(bool, wellFormed);

    QNetworkRequest request =
        m_client->request(QStringLiteral("/quorvantel/api/echo"), signIn(QStringLiteral("101")));
    // The raw header is sent as given, including the quotes and the ";" inside the boundary.
    request.setRawHeader("Content-Type", contentType);
    m_backend->clearJournal();
    const Answer answer = m_client->post(request, body);
    QVERIFY(answer.status());

    const ReceivedRequest entry = m_backend->journal().last();
    QCOMPARE(entry.body, body);
    QCOMPARE(entry.parseError.isEmpty(), wellFormed);
    if (!wellFormed)
        return;
    QCOMPARE(entry.parts.size(), names.size());
    for (qsizetype i = 0; i < entry.parts.size(); ++i) {
        const MultipartPart &part = entry.parts.at(i);
        QCOMPARE(part.name, names.at(i));
        // hasFilename tells a part that carried a filename parameter from a text part.
        QCOMPARE(part.hasFilename, filenames.at(i) != QLatin1String("-"));
        if (part.hasFilename)
            QCOMPARE(part.filename, filenames.at(i));
        QCOMPARE(part.bytes, bytes.at(i));
    }
    QCOMPARE(answer.data().value(QStringLiteral("parts")).toArray().size(), names.size());
    // field() reads the text part's bytes as UTF-8, giving the accented name.
    if (names.contains(QStringLiteral("full_name")))
        QCOMPARE(entry.field(QStringLiteral("full_name")), QStringLiteral("Zo\u00eb Smith"));
}

// Faults queue per endpoint and are used one per request, in the order set. The first request gets
// the 410000 fault and the second the 201 one. The third gets the real country list.
void TestLocalBackend::answerOnceReplacesOneAnswer()
{
    m_backend->answerOnce(QStringLiteral("getCountries"), false, 410000, QStringLiteral("Expired"));
    m_backend->answerOnce(QStringLiteral("getCountries"), true, 201, QStringLiteral("Second"));

    const Answer first = m_client->api(QStringLiteral("getCountries"));
    QCOMPARE(first.status(), false);
    QCOMPARE(first.code(), 410000);
    QCOMPARE(first.message(), QStringLiteral("Expired"));
    const Answer second = m_client->api(QStringLiteral("getCountries"));
    QCOMPARE(second.status(), true);
    QCOMPARE(second.code(), 201);
    QCOMPARE(second.message(), QStringLiteral("Second"));

    const QJsonArray countries =
        m_client->api(QStringLiteral("getCountries")).envelope().value(QStringLiteral("data")).toArray();
    // The real list has at least five rows, each with every column the app reads.
    QVERIFY(countries.size() >= 5);
    for (const QJsonValue &row : countries) {
        for (const char *key : {"id", "name", "nicename", "iso", "iso3", "numcode", "phonecode"})
            QVERIFY2(row.toObject().contains(QLatin1String(key)), key);
    }
    // Requests answered by a fault are journaled like any other, so all three count.
    QCOMPARE(m_backend->journal().size(), 3);

    // A fault belongs to its endpoint only.
    m_backend->answerOnce(QStringLiteral("echo"), false, 500001, QStringLiteral("Echo down"));
    // getCountries is untouched by the fault set on echo.
    QVERIFY(m_client->api(QStringLiteral("getCountries")).status());
    // This echo call sends no token, yet it gets "Echo down" rather than 410000. The queued answer
    // is given before the access check.
    QCOMPARE(m_client->api(QStringLiteral("echo")).message(), QStringLiteral("Echo down"));
}

// dropOnce makes the next request to each endpoint close its connection with no answer. Both a GET
// and a POST must surface a network error that is not the 10 s timeout and carries no JSON. The
// dropped requests are still journaled, hence the count of 2. The following requests are answered
// normally.
void TestLocalBackend::dropOnceClosesOneConnection()
{
    // A GET too: the client must see the failure, not a quiet resend that succeeds.
    m_backend->dropOnce(QStringLiteral("getCountries"));
    m_backend->dropOnce(QStringLiteral("login"));

    const Answer droppedGet = m_client->api(QStringLiteral("getCountries"));
    // A body with only login_type=1 lacks a user name. Once the drop is spent, it gets 400001.
    const Answer droppedPost = m_client->form(QStringLiteral("login"), QByteArray("login_type=1"));
    for (const Answer &dropped : {droppedGet, droppedPost}) {
        QVERIFY(dropped.error != QNetworkReply::NoError);
        QVERIFY(dropped.error != QNetworkReply::TimeoutError);
        QVERIFY(QJsonDocument::fromJson(dropped.body).isNull());
    }
    QCOMPARE(m_backend->journal().size(), 2);

    QVERIFY(m_client->api(QStringLiteral("getCountries")).status());
    QCOMPARE(m_client->form(QStringLiteral("login"), QByteArray("login_type=1")).code(), 400001);
}

void TestLocalBackend::delayHoldsTheAnswerAndSurvivesAGoneClient()
{
    // The 300 ms hold applies to getCountries only. The login below must be answered while that
    // answer is held.
    m_backend->setAnswerDelay(QStringLiteral("getCountries"), 300);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *slow = m_client->manager().get(
        m_client->request(QStringLiteral("/quorvantel/api/getCountries")));
    // Other endpoints answer meanwhile.
    QVERIFY(m_client->form(QStringLiteral("login"), QByteArray()).code() == 400001);
    // The slow request is still pending after login came back, so the hold does not block the
    // server for other endpoints.
    QVERIFY(!slow->isFinished());
    const Answer answer = Client::wait(slow);
    // The clock started before the request was sent, so a real hold makes at least 300 ms pass.
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY(answer.status());

    // A client that gives up while its answer is held back must not bring the backend down.
    QNetworkReply *abandoned = m_client->manager().get(
        m_client->request(QStringLiteral("/quorvantel/api/getCountries")));
    // Three entries (the slow GET, the login, this GET) mean the backend has received this request
    // and is holding its answer before the client aborts.
    QTRY_COMPARE(m_backend->journal().size(), 3);
    // The abort closes the connection mid-hold. Waiting 400 ms, longer than the 300 ms hold, lets
    // the held answer come due for a client that is gone.
    abandoned->abort();
    abandoned->deleteLater();
    QTest::qWait(400);

    // A delay of 0 removes the hold. A normal answer afterwards shows the backend kept serving.
    m_backend->setAnswerDelay(QStringLiteral("getCountries"), 0);
    QVERIFY(m_client->api(QStringLiteral("getCountries")).status());
}

// A raw HTTP/1.1 head, for what no well-behaved client sends.
QByteArray rawHead(const QByteArray &method, const QByteArray &endpoint, const QList<QByteArray> &headers)
{
    // Header lines pass through unchecked and unencoded, so malformed lines reach the server
    // exactly as written. The head ends with the blank line and carries no body.
    QByteArray head = method + " /quorvantel/api/" + endpoint + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray &header : headers)
        head += header + "\r\n";
    return head + "\r\n";
}

// sent goes at once. slices is a byte count of 32 KiB bodiless GET heads sent after it. later is a
// second piece sent once the first has been read. statuses are the HTTP codes expected, in order.
void TestLocalBackend::bodiesOverTheLimitAreRefusedUnread_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QList<int>>("statuses"); // of the answers, in order
    QTest::addColumn<qint64>("slices");       // bytes sent after, in slices that are each a bodiless head
    QTest::addColumn<QByteArray>("later");    // sent once the backend has read what went before
    const QByteArray form = "Content-Type: application/x-www-form-urlencoded";
    // Only 64 KiB of each declared body is sent. The refusal must come from the declared length
    // alone.
    const QByteArray someBody(64 * 1024, 'a');
    constexpr qint64 kNoSlices = 0;
#ifndef QV_ADDRESS_SANITIZER
    // 64 MiB of slices. A backend that kept them, or answered them as requests, would show it in
    // memory or in extra answers.
    constexpr qint64 kManySlices = 64 * 1024 * 1024;
#else
    // Where memory is not checked the answers are, and a few hundred slices show them.
    constexpr qint64 kManySlices = 8 * 1024 * 1024;
#endif
    // A null array: rows that send everything at once leave later unset.
    const QByteArray kAtOnce;

    // Only the start of the declared body is sent: the refusal comes without waiting for the rest.
    QTest::newRow("form declaring 16 MB")
        << rawHead("POST", "login", {form, "Content-Length: 16777216"}) + someBody << QList<int>{413} << kNoSlices << kAtOnce;
    QTest::newRow("upload declaring 200 MB")
        << rawHead("POST", "updateBusinessCard", {"Content-Type: multipart/form-data; boundary=x", "Content-Length: 209715200"})
               + someBody
        << QList<int>{413} << kNoSlices << kAtOnce;
    // No body bytes are sent at all. One byte over the upload limit in the declared length is
    // enough for 413.
    QTest::newRow("upload declaring just over its limit")
        << rawHead("POST", "updatePersonalImage",
                   {"Content-Length: " + QByteArray::number(LocalBackend::kUploadBodyLimit + 1)})
        << QList<int>{413} << kNoSlices << kAtOnce;
    // Bytes sent past a declared body are the next request's head: bounded as any head is.
    QTest::newRow("a head that never ends") << "GET /quorvantel/api/echo HTTP/1.1\r\nX-Pad: " + QByteArray(100 * 1024, 'x')
                                             << QList<int>{431} << kNoSlices << kAtOnce;
    // A chunked body has no length known up front and is refused with 411.
    QTest::newRow("a body of unknown length")
        << rawHead("POST", "login", {form, "Transfer-Encoding: chunked"}) + "4\r\na=b&\r\n" << QList<int>{411} << kNoSlices << kAtOnce;
    // Two Content-Length lines are refused with 400, even though one of them fits the body.
    QTest::newRow("two lengths") << rawHead("POST", "login", {form, "Content-Length: 3", "Content-Length: 30"}) + "a=b"
                                 << QList<int>{400} << kNoSlices << kAtOnce;

    // Within the limits the requests go through, one after the other on the same connection.
    const QByteArray atLimit = "login_type=1&pad=" + QByteArray(LocalBackend::kFormBodyLimit - 17, 'p');
    // Two requests arrive in one write and are both answered with HTTP 200, though login's
    // envelope code is a refusal. Both reach the journal.
    QTest::newRow("a form at the limit, then another request")
        << rawHead("POST", "login", {form, "Content-Length: " + QByteArray::number(atLimit.size())}) + atLimit
               + rawHead("POST", "login", {form, "Content-Length: 3"}) + "a=b"
        << QList<int>{200, 200} << kNoSlices << kAtOnce;

    // Heads that Qt's reader reads otherwise than a line-by-line look. The first declares a body
    // that is a second head declaring 200 MB; Qt's reader drops every field of a head with one bad
    // line, so it would take the first as bodiless and read the second as the next request, while
    // the slices that make up the second's body would pass the front for requests of their own.
    const QByteArray second = rawHead("POST", "login", {form, "Content-Length: 209715200"});
    // Wraps second as the body of a first head built from lines, with a Content-Length of second's
    // exact size. The first head must be refused as a whole with no further answer, while the
    // slices that follow are dropped.
    const auto carrying = [&second](const QList<QByteArray> &lines) {
        return rawHead("POST", "login", lines + QList<QByteArray>{"Content-Length: " + QByteArray::number(second.size())})
            + second;
    };
    // One hundred fields, more than the reader the existing comment names keeps.
    QList<QByteArray> manyFields;
    for (int i = 0; i < 100; ++i)
        manyFields.append("X-Field-" + QByteArray::number(i) + ": 1");
    QTest::newRow("a line without a colon") << carrying({"bogus"}) << QList<int>{400} << kManySlices << kAtOnce;
    QTest::newRow("a folded line") << carrying({"X-A: 1\r\n x"}) << QList<int>{400} << kManySlices << kAtOnce;
    QTest::newRow("a name with a space") << carrying({"X Y: 1"}) << QList<int>{400} << kManySlices << kAtOnce;
    QTest::newRow("white space before the colon") << carrying({"X-A : 1"}) << QList<int>{400} << kManySlices << kAtOnce;
    QTest::newRow("a NUL byte in a name") << carrying({QByteArray("X\0Y: 1", 6)}) << QList<int>{400} << kManySlices
                                          << kAtOnce;
    QTest::newRow("more fields than Qt's reader keeps") << carrying(manyFields) << QList<int>{431} << kManySlices << kAtOnce;
    // A NUL inside the method makes the request line itself bad, giving 400. No slices follow.
    QTest::newRow("a NUL byte in the method") << rawHead(QByteArray("PO\0ST", 5), "login", {form, "Content-Length: 3"}) + "a=b"
                                              << QList<int>{400} << kNoSlices << kAtOnce;
    // A refused line in a head's second piece, which comes while Qt's reader holds the first:
    // what follows is still dropped as it comes.
    QTest::newRow("a line without a colon in a second piece")
        << QByteArray("POST /quorvantel/api/login HTTP/1.1\r\nHost: 127.0.0.1\r\n") << QList<int>{400} << kManySlices
        << QByteArray("bogus\r\n\r\n");
    // A length with a "+" sign is not a plain run of digits and is refused.
    QTest::newRow("a length with a sign") << rawHead("POST", "login", {form, "Content-Length: +3"}) + "a=b"
                                          << QList<int>{400} << kNoSlices << kAtOnce;
    // A length beside chunked transfer coding is refused, not resolved in favour of either.
    QTest::newRow("a length beside a body of unknown length")
        << rawHead("POST", "login", {form, "Content-Length: 3", "Transfer-Encoding: chunked"}) + "a=b"
        << QList<int>{400} << kNoSlices << kAtOnce;
    // Qt's reader ends a head at LF CR LF too. Taken for a line end, it would have the first
    // head's body end in the empty line that ends it, and the second head pass for its body.
    const QByteArray bodyEndingInAnEmptyLine = QByteArray(second.size() - 4, 'p') + "\r\n\r\n";
    QTest::newRow("a head ended by LF CR LF")
        << "POST /quorvantel/api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
               + QByteArray::number(bodyEndingInAnEmptyLine.size()) + "\n\r\n" + bodyEndingInAnEmptyLine + second
        << QList<int>{413} << kManySlices << kAtOnce;
}

// Runs the row over a raw socket and measures this process's resident memory, which holds both the
// client and the backend. It then checks the answers, that the connection closes after a refusal,
// the journal count, and the request log line.
void TestLocalBackend::bodiesOverTheLimitAreRefusedUnread()
{
    QFETCH(QByteArray, sent);
    QFETCH(QList<int>, statuses);
    QFETCH(qint64, slices);
    QFETCH(QByteArray, later);
    RawClient client(m_backend->httpPort());
    QVERIFY(client.isOpen());
    // Memory freed by earlier tests goes back first, so that none of it hides what this one keeps.
    platform::returnFreedMemory();
    const qint64 residentBefore = harness::residentBytes();
    client.send(sent);
    // The second piece is held back until the first is fully written, plus 200 ms, so the backend
    // has read the first on its own.
    if (!later.isEmpty()) {
        // The backend, and Qt's reader after it, have read the first piece when the second comes.
        QVERIFY(QTest::qWaitFor([&] {
            client.pump();
            return client.unsent() == 0;
        }, 5000));
        QTest::qWait(200);
        client.send(later);
    }

    // The slices go as fast as the connection takes them, until they are all sent or the
    // connection is reset: an answer, or the end of the backend's side, does not stop them. The
    // backend holds none of it: memory stays near where it was all along.
    const QByteArray sliceStart = "GET /quorvantel/api/echo HTTP/1.1\r\nX-Pad: ";
    // Each slice is exactly 32 KiB: the start, then 32768 minus the start's length minus 4 bytes
    // of padding, then the 4-byte blank line.
    const QByteArray slice = sliceStart + QByteArray(32 * 1024 - sliceStart.size() - 4, 's') + "\r\n\r\n";
    qint64 sliced = 0;
    qint64 residentPeak = residentBefore;
    QElapsedTimer clock;
    clock.start();
    // Stops when the connection is gone, when every slice is sent and flushed, or after 60 s.
    while (client.isOpen() && (sliced < slices || client.unsent() > 0) && clock.elapsed() < 60000) {
        // No more than about 1 MiB is left queued. The client's own buffer sits in the same
        // measured process and must not add to the growth.
        while (sliced < slices && client.unsent() < 1024 * 1024) {
            client.send(slice);
            sliced += slice.size();
        }
        client.pump();
        QCoreApplication::processEvents();
        residentPeak = std::max(residentPeak, harness::residentBytes());
        QTest::qSleep(1);
    }
    // Either the backend reset the connection, or every slice went out.
    QVERIFY(!client.isOpen() || (sliced >= slices && client.unsent() == 0));
#ifndef QV_ADDRESS_SANITIZER
    // (The address sanitizer keeps freed memory aside, so there the answers are the check.)
    const qint64 grown = residentPeak - residentBefore;
    // The bound is 24 MiB of growth against up to 64 MiB of slices sent.
    QVERIFY2(grown < 24 * 1024 * 1024, qPrintable(QStringLiteral("memory grew by %1 MB").arg(grown >> 20)));
#endif

    // Finds each "HTTP/1.1 " in the bytes received and reads the three-digit status 9 bytes after
    // it.
    const auto statusesSoFar = [&client] {
        const QByteArray answer = client.received();
        QList<int> seen;
        for (qsizetype at = answer.indexOf("HTTP/1.1 "); at >= 0; at = answer.indexOf("HTTP/1.1 ", at + 1))
            seen.append(answer.mid(at + 9, 3).toInt());
        return seen;
    };
    QVERIFY(QTest::qWaitFor([&] {
        client.pump();
        // A trailing '}' means the last JSON envelope has arrived in full.
        return statusesSoFar().size() >= statuses.size() && client.received().endsWith('}');
    }, 10000));
    QCOMPARE(statusesSoFar(), statuses);
    if (statuses.last() != 200) {
        // The refusal is an envelope, and the connection ends after it.
        const QByteArray answer = client.received();
        // The refusal's envelope is the text after the last blank line.
        const QByteArray envelope = answer.mid(answer.lastIndexOf("\r\n\r\n") + 4);
        QCOMPARE(QJsonDocument::fromJson(envelope).object().value(QStringLiteral("status")), QJsonValue(false));
        // After a refusal the backend ends the connection itself.
        QVERIFY(QTest::qWaitFor([&] {
            client.pump();
            return client.ended();
        }, 5000));
    }
    // A refused request never reaches an endpoint; the request log has its line.
    QCOMPARE(m_backend->journal().size(), statuses.count(200));
    if (statuses.last() != 200) {
        // The request log in the state folder must end with a line for the refusal: its HTTP
        // status, then "code 413000".
        QFile log(QDir(m_backend->state().folder()).filePath(LocalBackend::requestLogName()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY2(log.readAll().trimmed().endsWith(QByteArray::number(statuses.last()) + " code 413000"),
                 "no line for the refusal");
    }
}

// The statuses of the whole answers in `answer`, each with whether it closes the connection.
QList<QPair<int, bool>> answersIn(const QByteArray &answer)
{
    QList<QPair<int, bool>> answers;
    for (qsizetype at = answer.indexOf("HTTP/1.1 "); at >= 0; at = answer.indexOf("HTTP/1.1 ", at + 1)) {
        const qsizetype headEnd = answer.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            break;
        // Lowercasing makes the header match ignore case. The leading CRLF in the search restricts
        // it to a header line.
        const QByteArray head = answer.mid(at, headEnd - at).toLower();
        answers.append({answer.mid(at + 9, 3).toInt(), head.contains("\r\nconnection: close")});
    }
    return answers;
}

void TestLocalBackend::connectionsHaveAByteCap()
{
    const QByteArray form = "Content-Type: application/x-www-form-urlencoded";
    // The body is exactly kFormBodyLimit bytes, 17 of them the fixed prefix.
    const QByteArray body = "login_type=1&pad=" + QByteArray(LocalBackend::kFormBodyLimit - 17, 'p');
    const QByteArray request = rawHead("POST", "login", {form, "Content-Length: " + QByteArray::number(body.size())}) + body;
    // The request that carries the connection past its byte cap. For example, a cap of 5,000,000
    // with requests of 1,000,200 bytes gives 4 + 1 = 5, so the fifth request crosses.
    const int share = int(HttpFront::kConnectionBytesBeforeClose / request.size()) + 1;

    // Request after request on one connection, each waiting for its answer: all are answered, and
    // the one that passes the connection's share closes it, saying so.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_backend->httpPort());
    QVERIFY(socket.waitForConnected(5000));
    QByteArray answer;
    // Each request waits for its answer before the next is sent. The loop stops at the first
    // answer that says close, or after share + 2 requests.
    for (int sent = 1; sent <= share + 2; ++sent) {
        socket.write(request);
        QVERIFY(QTest::qWaitFor([&] {
            answer += socket.readAll();
            return answersIn(answer).size() == sent && answer.endsWith('}');
        }, 10000));
        if (answersIn(answer).last().second)
            break;
    }
    // The backend closes the socket after the closing answer.
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
    const QList<QPair<int, bool>> answers = answersIn(answer);
    QCOMPARE(answers.size(), share);
    for (qsizetype i = 0; i < answers.size(); ++i) {
        QCOMPARE(answers.at(i).first, 200);
        // Every answer is 200, and only the last, number share, carries connection: close.
        QCOMPARE(answers.at(i).second, i == share - 1);
    }
}

void TestLocalBackend::oneLargeAnswerGoesOutWhole()
{
    // A picture far larger than the answers a client may leave unread, from a folder of the test's own
    // (served files have no size bound of their own): a client that reads it as it comes gets it whole.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 2600 × 2600 pixels at 3 bytes each is 20,280,000 bytes of pixel data. Stored uncompressed,
    // the file clears the 16 MiB (16,777,216 bytes) check below.
    QImage picture(2600, 2600, QImage::Format_RGB888);
    picture.fill(QColor(40, 120, 200));
    QImageWriter writer(dir.filePath(QStringLiteral("large.png")), "png");
    writer.setCompression(0);
    QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
    QFile file(writer.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 16 * 1024 * 1024);
    // The backend now serves files from the test's folder, so the picture is reachable under the
    // path prefix.
    m_backend->setImagesDir(dir.path());

    const Answer answer = m_client->get(m_client->request(QStringLiteral("/quorvantel/large.png")));
    QCOMPARE(answer.error, QNetworkReply::NoError);
    QCOMPARE(answer.httpStatus, 200);
    QCOMPARE(answer.contentType, QByteArray("image/png"));
    QCOMPARE(answer.body.size(), bytes.size());
    // The whole file must arrive byte for byte.
    QVERIFY(answer.body == bytes);
}

void TestLocalBackend::journalsKeepTheNewestWithinTheirBounds()
{
    // Forms of 1 MB: the newest keep their bodies within the bound, the older ones only their heads.
    const QByteArray body = "login_type=1&pad=" + QByteArray(LocalBackend::kFormBodyLimit - 17, 'p');
    // Four more forms than kJournalBytes can hold bodies for. Each is refused with 400001 because
    // it has no user name, and every one is still journaled.
    const int forms = int(LocalBackend::kJournalBytes / body.size()) + 4;
    for (int i = 0; i < forms; ++i)
        QCOMPARE(m_client->form(QStringLiteral("login"), body).code(), 400001);
    const QList<ReceivedRequest> journal = m_backend->journal();
    QCOMPARE(journal.size(), forms);
    qint64 bytes = 0;
    for (const ReceivedRequest &entry : journal) {
        QCOMPARE(entry.endpoint, QStringLiteral("login"));
        // An entry without its body is flagged, and an entry that is flagged has no body.
        QCOMPARE(entry.bodyDropped, entry.body.isEmpty());
        bytes += entry.journalBytes();
    }
    QVERIFY(bytes <= LocalBackend::kJournalBytes);
    // The oldest entry lost its body and, with it, its decoded fields. The newest keeps both.
    QVERIFY(journal.first().bodyDropped);
    QVERIFY(journal.first().formFields.isEmpty());
    QCOMPARE(journal.last().body, body);
    QCOMPARE(journal.last().field(QStringLiteral("login_type")), QStringLiteral("1"));

    // Past its count the oldest requests go.
    for (int i = 0; i < LocalBackend::kJournalEntries; ++i)
        m_client->api(QStringLiteral("getCountries"));
    QCOMPARE(m_backend->journal().size(), LocalBackend::kJournalEntries);
    QCOMPARE(m_backend->journal().first().endpoint, QStringLiteral("getCountries"));

    // The live channel's journal likewise, by bytes: a message larger than the bound stays only
    // while it is the newest.
    const QJsonObject large{{QStringLiteral("case_value"), QStringLiteral("none")},
                            {QStringLiteral("pad"), QString(LiveChannel::kJournalBytes / 16, QLatin1Char('p'))}};
    for (int i = 0; i < 8; ++i)
        m_backend->liveChannel().receiveSimulated(QStringLiteral("101"), large);
    qint64 liveBytes = 0;
    for (const LiveMessage &message : m_backend->liveJournal())
        liveBytes += message.journalBytes();
    QVERIFY(liveBytes <= LiveChannel::kJournalBytes);
    QCOMPARE(m_backend->liveJournal().last().key(), QStringLiteral("error"));

    // A backend run on its own keeps none.
    m_backend->setJournalsKept(false);
    QCOMPARE(m_client->form(QStringLiteral("login"), body).code(), 400001);
    m_backend->liveChannel().receiveSimulated(QStringLiteral("101"), large);
    QVERIFY(m_backend->journal().isEmpty());
    QVERIFY(m_backend->liveJournal().isEmpty());
}

// The file is read from the default images folder and must match byte for byte. A missing image
// and an unknown API endpoint both get 404 with a JSON envelope whose status is false.
void TestLocalBackend::servesImages()
{
    const Answer image = m_client->get(m_client->request(QStringLiteral("/quorvantel/profile/demo-personal.jpg")));
    QCOMPARE(image.httpStatus, 200);
    QCOMPARE(image.contentType, QByteArray("image/jpeg"));
    QFile file(LocalBackend::defaultImagesDir() + QStringLiteral("/profile/demo-personal.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(image.body, file.readAll());
    QVERIFY(image.body.startsWith("\xff\xd8")); // JPEG

    const Answer missing = m_client->get(m_client->request(QStringLiteral("/quorvantel/profile/none.jpg")));
    QCOMPARE(missing.httpStatus, 404);
    QCOMPARE(missing.status(), false);
    const Answer unknownApi = m_client->api(QStringLiteral("noSuchThing"));
    QCOMPARE(unknownApi.httpStatus, 404);
    QCOMPARE(unknownApi.status(), false);

    // Encoded dots reach the server as they are; they must not climb out of the folder.
    const Answer climbing = m_client->get(QNetworkRequest(QUrl::fromEncoded(
        m_backend->baseUrl().toEncoded() + "/quorvantel/profile/%2e%2e/%2e%2e/demo.json")));
    QCOMPARE(climbing.httpStatus, 404);
    QVERIFY(!climbing.body.contains("accounts"));
}

void TestLocalBackend::imageFolderStaysInsideRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("served");

    // resolve gives a path only for a regular file inside the root. A link counts only if its
    // target is inside the root too.
    QTest::newRow("file") << "a.jpg" << true;
    QTest::newRow("nested file") << "sub/b.jpg" << true;
    QTest::newRow("link inside root") << "inner-link.jpg" << true;
    QTest::newRow("parent") << "../secret.txt" << false;
    QTest::newRow("parent after a folder") << "sub/../../secret.txt" << false;
    // The dot segment is refused outright, even though it would land on a file inside the root.
    QTest::newRow("dot segment") << "./a.jpg" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "sub\\b.jpg" << false;
    QTest::newRow("link leading out") << "outer-link.txt" << false;
    QTest::newRow("folder") << "sub" << false;
    QTest::newRow("missing") << "none.jpg" << false;
    QTest::newRow("empty") << "" << false;
}

// The test builds a root "images" with a "sub" folder and a secret.txt beside the root. It adds a
// link to that secret inside the root and a link to a.jpg. A served path must start with the
// canonical root plus "/", so a sibling folder whose name merely begins like the root cannot pass.
void TestLocalBackend::imageFolderStaysInsideRoot()
{
    QFETCH(QString, path);
    QFETCH(bool, served);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("images"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub")));
    writeFile(dir.filePath(QStringLiteral("secret.txt")), "secret");
    writeFile(root + QStringLiteral("/a.jpg"), "a");
    writeFile(root + QStringLiteral("/sub/b.jpg"), "b");
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/outer-link.txt")));
    QVERIFY(QFile::link(root + QStringLiteral("/a.jpg"), root + QStringLiteral("/inner-link.jpg")));

    ImageFolder folder;
    folder.setRoot(root);
    const QString resolved = folder.resolve(path);
    QCOMPARE(!resolved.isEmpty(), served);
    if (served)
        QVERIFY(resolved.startsWith(QFileInfo(root).canonicalFilePath() + QLatin1Char('/')));
}

// A truncated JSON file and a missing file both fail to load, and the failure sets an error
// string. The built-in accounts still sign in afterwards, and issuing tokens for customer 999,
// unknown there, gives an empty token.
void TestLocalBackend::badFixtureKeepsState()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("broken.json")), "{\"accounts\": [");
    QVERIFY(!m_backend->loadFixture(dir.filePath(QStringLiteral("broken.json"))));
    QVERIFY(!m_backend->errorString().isEmpty());
    QVERIFY(!m_backend->loadFixture(dir.filePath(QStringLiteral("absent.json"))));

    QVERIFY(m_client->form(QStringLiteral("login"), passwordLoginBody("9876543210", "Demo@1234", "91"))
                .status());
    QVERIFY(m_backend->issueTokens(QStringLiteral("999")).accessToken.isEmpty());
}

void TestLocalBackend::executableServesUntilTerminated()
{
    QProcess process;
    backendprocess::start(process);
    // The helper's own checks return only from the helper, so a failed start has to be caught
    // here.
    if (QTest::currentTestFailed())
        return;
    // The first line of standard output names the address. The client is built from the text that
    // starts at "http".
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    const QString prefix = QStringLiteral("Quorvantel local backend: http://127.0.0.1:");
    QVERIFY2(line.startsWith(prefix), qPrintable(line));

    Client client(QUrl(line.mid(line.indexOf(QLatin1String("http")))));
    QVERIFY(client.api(QStringLiteral("getCountries")).status());

    process.terminate(); // SIGTERM
    QVERIFY(process.waitForFinished(10000));
    // On SIGTERM the process exits normally with code 0.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Nothing follows the address line on standard output.
    QVERIFY(process.readAllStandardOutput().isEmpty()); // one line only
}

// A QCoreApplication without a GUI drives the event loops that Client::wait and QTest::qWaitFor
// run.
QTEST_GUILESS_MAIN(TestLocalBackend)
#include "tst_localbackend.moc"
