// Token refresh against the local backend, whose refresh tokens work once: what is stored and
// announced for each outcome, the waiting screen that must not stay blocked, and requests that
// expire together sharing one refresh.
#include "support/BackendFixture.h"
#include "support/Waiting.h"
#include "core/net/BackendCall.h"
#include "core/net/RetryTags.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ProgressHUD.h"

using platform::NotificationCenter;
using platform::SecureStore;
using platform::UserDefaults;

namespace {

// Every refresh notification, in order, as "name:tag".
class Announcements : public QObject
{
public:
    Announcements()
    {
        for (const QString name : {"UpdateToken", "TokenExpired", "TokenRefreshFailed"})
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const platform::Notification &n) {
                seen << n.name + ":" + n.object.toString();
                if (n.name == "UpdateToken") {
                    // What was stored by the time the screens hear of it.
                    accessAtUpdate = SecureStore::shared().stringForKey("auth_key");
                    recordAtUpdate = UserDefaults::standard().dictionaryForKey("userDetails");
                }
            });
    }
    QStringList seen;
    QString accessAtUpdate;
    QJsonObject recordAtUpdate;
};

// A screen with one request and its retry on "UpdateToken", as every screen does it.
class Screen : public QObject
{
public:
    explicit Screen(const QString &tag, const QString &endpoint = "echo") : m_tag(tag), m_endpoint(endpoint)
    {
        view.resize(375, 667);
        NotificationCenter::defaultCenter().addObserver(this, "UpdateToken", [this](const platform::Notification &n) {
            if (n.object.toString() == m_tag)
                fetch();
        });
    }
    void fetch()
    {
        ++attempts;
        BackendCall::get(&view, m_endpoint)
            .retryTag(m_tag)
            .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
            .onSuccess([this](const BackendAnswer &answer) { customerSeen = answer.data.toObject().value("customer_id").toString(); })
            .start();
    }
    QWidget view;
    int attempts = 0;
    QString customerSeen;

private:
    QString m_tag;
    QString m_endpoint;
};

int refreshRequests(const LocalBackend &backend)
{
    return int(backend.requestsTo("getToken").size());
}

} // namespace

class TokenRefreshTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;
    std::unique_ptr<harness::LogCapture> m_log;
    TokenStore::Pair m_tokens;
    QJsonObject m_record;

    void verifyNothingChanged()
    {
        QCOMPARE(SecureStore::shared().stringForKey("auth_key"), m_tokens.accessToken);
        QCOMPARE(SecureStore::shared().stringForKey("refresh_token"), m_tokens.refreshToken);
        QCOMPARE(StoreManager::shared()->global_auth_key, m_tokens.accessToken);
        QCOMPARE(StoreManager::shared()->global_refresh_token, m_tokens.refreshToken);
        QCOMPARE(UserDefaults::standard().dictionaryForKey("userDetails"), m_record);
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        // The same answer as "echo", under a name of its own so that it can be held back alone.
        m_backend->addEndpoint("slowEcho", QHttpServerRequest::Method::Get, LocalBackend::Access::SignedIn,
                               [](const ReceivedRequest &request) {
                                   return BackendReply::success(QJsonObject{{"customer_id", request.customerId}});
                               });
    }

    void init()
    {
        // Customer 102's record holds a null ("business_image") for the scrub to replace.
        m_tokens = backendfixture::signIn(*m_backend, "102");
        m_record = UserDefaults::standard().dictionaryForKey("userDetails");
        QVERIFY(m_record.value("business_image").isNull());
        m_backend->clearJournal();
        m_log = std::make_unique<harness::LogCapture>();
    }

    void cleanup()
    {
        m_backend->setAnswerDelay("getToken", 0);
        m_backend->setAnswerDelay("slowEcho", 0);
        m_backend->setAccessTokenLifetime(3600);
        const QString log = m_log->all();
        m_log.reset();
        for (const QString &secret : {m_tokens.accessToken, m_tokens.refreshToken,
                                      SecureStore::shared().stringForKey("auth_key"),
                                      SecureStore::shared().stringForKey("refresh_token")})
            QVERIFY2(secret.isEmpty() || !log.contains(secret), "a token reached the log");
    }

    void successStoresTokensAndScrubbedRecordThenAnnounces()
    {
        Announcements heard;
        StoreManager::shared()->AuthenticationRefreshAPIAndType(RetryTags::AllConnectionList);
        QTRY_COMPARE(heard.seen, QStringList{"UpdateToken:AllConnectionList"});

        // The request: the stored refresh token and customer id, no access token.
        const ReceivedRequest request = m_backend->journal().value(0);
        QCOMPARE(request.endpoint, QString("getToken"));
        QCOMPARE(request.queryValue("refresh_token"), m_tokens.refreshToken);
        QCOMPARE(request.queryValue("customer_id"), QString("102"));
        QVERIFY(!request.hasHeader("authentication"));

        // New tokens, stored before the announcement, and accepted by the backend.
        const QString access = SecureStore::shared().stringForKey("auth_key");
        const QString refresh = SecureStore::shared().stringForKey("refresh_token");
        QVERIFY(!access.isEmpty() && access != m_tokens.accessToken);
        QVERIFY(!refresh.isEmpty() && refresh != m_tokens.refreshToken);
        QCOMPARE(heard.accessAtUpdate, access);
        QCOMPARE(StoreManager::shared()->global_auth_key, access);
        QCOMPARE(StoreManager::shared()->global_refresh_token, refresh);
        QString customer;
        QCOMPARE(m_backend->state().tokens().checkAccess(access, &customer), TokenStore::AccessCheck::Valid);
        QCOMPARE(customer, QString("102"));

        // The record: the refresh data scrubbed, without the tokens.
        const QJsonObject record = UserDefaults::standard().dictionaryForKey("userDetails");
        QCOMPARE(heard.recordAtUpdate, record);
        QCOMPARE(record.value("business_image"), QJsonValue(""));
        QCOMPARE(record.value("full_name"), QJsonValue("Asha Rao"));
        QVERIFY(!record.contains("auth_key"));
        QVERIFY(!record.contains("refresh_token"));
    }

    // 400005 only announces "TokenExpired"; the query values are percent-encoded on the way.
    void refusedRefreshTokenAnnouncesTokenExpiredOnly()
    {
        const QString oddToken = "a+b&c=d e%#/?";
        SecureStore::shared().setString(oddToken, "refresh_token");
        m_tokens.refreshToken = oddToken;
        m_backend->expireAccessToken(m_tokens.accessToken);
        Screen screen(RetryTags::LogoutClass);
        Announcements heard;
        screen.fetch();
        QTRY_COMPARE(heard.seen, QStringList{"TokenExpired:LogoutClass"});
        const ReceivedRequest refresh = m_backend->journal().value(1);
        QCOMPARE(refresh.endpoint, QString("getToken"));
        QCOMPARE(refresh.queryValue("refresh_token"), oddToken);
        QCOMPARE(refresh.queryValue("customer_id"), QString("102"));
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(heard.seen.size(), 1);
        QCOMPARE(screen.attempts, 1);
        QVERIFY(!platform::ProgressHUD::isShown(&screen.view));
        StoreManager::shared()->global_refresh_token = oddToken;
        verifyNothingChanged();
    }

    // Any other end changes nothing, and the waiting screen is told so it can hide its overlay.
    void otherOutcomesChangeNothingAndReleaseTheScreen_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("other refusal") << "refuse";
        QTest::newRow("transport error") << "drop";
        QTest::newRow("success without tokens") << "empty";
        QTest::newRow("nobody signed in") << "signed-out";
    }

    void otherOutcomesChangeNothingAndReleaseTheScreen()
    {
        QFETCH(QString, fault);
        if (fault == "refuse")
            m_backend->answerOnce("getToken", false, 500001, "Server busy");
        else if (fault == "drop")
            m_backend->dropOnce("getToken");
        else if (fault == "empty")
            m_backend->answerOnce("getToken", true, 200, "ok");

        m_backend->expireAccessToken(m_tokens.accessToken);
        Screen screen(RetryTags::RequestList);
        Announcements heard;
        screen.fetch();
        if (fault == "signed-out") {
            UserDefaults::standard().removeObjectForKey("userDetails");
            m_record = QJsonObject();
        }
        QTRY_COMPARE(heard.seen, QStringList{"TokenRefreshFailed:RequestList"});
        QVERIFY(!platform::ProgressHUD::isShown(&screen.view));
        QCOMPARE(screen.attempts, 1);
        QCOMPARE(refreshRequests(*m_backend), fault == "signed-out" ? 0 : 1);
        verifyNothingChanged();
    }

    // The stored record stays unless the refresh answer carries one (without it the customer id,
    // and with it every later refresh, was lost), and it never keeps a secret the answer echoes.
    void theRecordAfterARefresh_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("tokens only") << QByteArray(R"({"auth_key":"acc-2","refresh_token":"ref-2"})") << false;
        QTest::newRow("tokens and an empty customer id")
            << QByteArray(R"({"auth_key":"acc-2","refresh_token":"ref-2","customer_id":null})") << false;
        QTest::newRow("a record echoing secrets")
            << QByteArray(R"({"auth_key":"acc-2","refresh_token":"ref-2","customer_id":102,"full_name":"Asha R",)"
                          R"("otp_id":"55","access_token":"fb-1","password":"pw-1","token":"t-1"})")
            << true;
    }
    void theRecordAfterARefresh()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, replaced);
        LocalBackend other;
        QVERIFY(other.start());
        other.addRoute("/quorvantel/api/getToken", [data](const ReceivedRequest &) {
            LocalBackend::RawReply reply;
            reply.body = R"({"status":true,"code":200,"message":"ok","data":)" + data + "}";
            return reply;
        });
        const QByteArray backend = qgetenv("QUORVANTEL_BACKEND_URL");
        qputenv("QUORVANTEL_BACKEND_URL", other.baseUrl().toString().toUtf8());
        Announcements heard;
        StoreManager::shared()->AuthenticationRefreshAPIAndType(RetryTags::FAQ);
        QTRY_COMPARE(heard.seen, QStringList{"UpdateToken:FAQ"});
        qputenv("QUORVANTEL_BACKEND_URL", backend);

        QCOMPARE(SecureStore::shared().stringForKey("auth_key"), QString("acc-2"));
        QCOMPARE(SecureStore::shared().stringForKey("refresh_token"), QString("ref-2"));
        const QJsonObject record = UserDefaults::standard().dictionaryForKey("userDetails");
        if (!replaced) {
            QCOMPARE(record, m_record);
            return;
        }
        QCOMPARE(record.value("full_name"), QJsonValue("Asha R"));
        QCOMPARE(record.value("customer_id"), QJsonValue(102));
        for (const char *secret : {"auth_key", "refresh_token", "otp_id", "access_token", "password", "token"})
            QVERIFY2(!record.contains(secret), secret);
    }

    // Two requests that expire together: one refresh (a second one would spend the same refresh
    // token and be refused), and both retries get through with the new token.
    void requestsExpiringTogetherShareOneRefresh()
    {
        m_backend->expireAccessToken(m_tokens.accessToken);
        m_backend->setAnswerDelay("getToken", 300);
        Screen connections(RetryTags::AllConnectionList), requests(RetryTags::RequestList);
        Announcements heard;
        connections.fetch();
        requests.fetch();

        QTRY_COMPARE(connections.customerSeen, QString("102"));
        QTRY_COMPARE(requests.customerSeen, QString("102"));
        QCOMPARE(refreshRequests(*m_backend), 1);
        QCOMPARE(connections.attempts, 2);
        QCOMPARE(requests.attempts, 2);
        heard.seen.sort();
        QCOMPARE(heard.seen, QStringList({"UpdateToken:AllConnectionList", "UpdateToken:RequestList"}));
        QVERIFY(!platform::ProgressHUD::isShown(&connections.view));
        QVERIFY(!platform::ProgressHUD::isShown(&requests.view));
    }

    // A request sent with the old token whose refusal comes back only after the refresh has ended
    // (the backend refuses the token of a replaced pair): it is sent again with the new token,
    // without a second refresh, which would retire the new pair under the requests using it.
    void aRefusalThatArrivesAfterTheRefreshRepeatsWithTheNewToken()
    {
        m_backend->expireAccessToken(m_tokens.accessToken);
        m_backend->setAnswerDelay("slowEcho", 600);
        Screen slow(RetryTags::RequestList, "slowEcho"), quick(RetryTags::AllConnectionList);
        Announcements heard;
        slow.fetch();
        quick.fetch();
        QTRY_COMPARE(quick.customerSeen, QString("102"));
        QCOMPARE(refreshRequests(*m_backend), 1);
        const QString renewed = SecureStore::shared().stringForKey("auth_key");

        QTRY_COMPARE_WITH_TIMEOUT(slow.customerSeen, QString("102"), 10000);
        QCOMPARE(refreshRequests(*m_backend), 1);
        QCOMPARE(quick.attempts, 2);
        QCOMPARE(slow.attempts, 2);
        QCOMPARE(SecureStore::shared().stringForKey("auth_key"), renewed);
        QCOMPARE(m_backend->state().tokens().checkAccess(renewed, nullptr), TokenStore::AccessCheck::Valid);
        heard.seen.sort();
        QCOMPARE(heard.seen, QStringList({"UpdateToken:AllConnectionList", "UpdateToken:RequestList"}));
        QVERIFY(!platform::ProgressHUD::isShown(&slow.view));
    }

    // A backend whose fresh tokens are refused again: the repeat does not refresh a second time
    // (that went round without end under a frozen overlay); it ends as a refused refresh does.
    // A later request of the same screen is a request of its own and may refresh again.
    void aRepeatRefusedAgainEndsLikeARefusedRefresh()
    {
        m_backend->setAccessTokenLifetime(0); // every token it hands out has run out already
        m_backend->expireAccessToken(m_tokens.accessToken);
        Screen screen(RetryTags::RequestList);
        Announcements heard;
        screen.fetch();
        QTRY_COMPARE(heard.seen, QStringList({"UpdateToken:RequestList", "TokenExpired:RequestList"}));
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(heard.seen.size(), 2);
        QCOMPARE(refreshRequests(*m_backend), 1);
        QCOMPARE(screen.attempts, 2);
        QVERIFY(!platform::ProgressHUD::isShown(&screen.view));

        m_backend->setAccessTokenLifetime(3600);
        screen.fetch();
        QTRY_COMPARE(screen.customerSeen, QString("102"));
        QCOMPARE(refreshRequests(*m_backend), 2);
        QCOMPARE(screen.attempts, 4);
    }

    // Two expiries of the same tag, one after the other, each refresh with the tokens of the last.
    void aSecondExpiryRefreshesAgain()
    {
        Announcements heard;
        StoreManager::shared()->AuthenticationRefreshAPIAndType(RetryTags::FAQ);
        QTRY_COMPARE(heard.seen.size(), 1);
        StoreManager::shared()->AuthenticationRefreshAPIAndType(RetryTags::FAQ);
        QTRY_COMPARE(heard.seen, QStringList({"UpdateToken:FAQ", "UpdateToken:FAQ"}));
        QCOMPARE(refreshRequests(*m_backend), 2);
    }
};

QTEST_MAIN(TokenRefreshTest)
#include "tst_tokenrefresh.moc"
