// The shared caller pattern against the local backend: success, transport error, refusals (with
// and without a retry tag, and a body that is no JSON), where the overlay goes, and a screen that
// has gone before its answer.
#include "support/BackendFixture.h"
#include "support/NestedJson.h"
#include "support/Waiting.h"
#include "platform/foundation/DebugLog.h"
#include "core/net/BackendCall.h"
#include "core/net/BackendSettings.h"
#include "core/net/RetryTags.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

using platform::ProgressHUD;
using platform::Toast;

namespace {

// What a call's handlers saw.
struct Seen
{
    int successes = 0;
    int failures = 0;
    BackendAnswer answer;
    bool overlayInHandler = false;
};

int requestsTo(const LocalBackend &backend, const QString &endpoint)
{
    return int(backend.requestsTo(endpoint).size());
}

} // namespace

class BackendCallTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;
    std::unique_ptr<QWidget> m_view;
    std::unique_ptr<harness::LogCapture> m_log;
    TokenStore::Pair m_tokens;

    // Starts the call with handlers that record into `seen`; returns once an answer was handled
    // (or, for a transport error, once the overlay is gone).
    void run(BackendCall call, Seen &seen)
    {
        QWidget *view = m_view.get();
        call.onSuccess([&seen, view](const BackendAnswer &answer) {
                ++seen.successes;
                seen.answer = answer;
                seen.overlayInHandler = ProgressHUD::isShown(view);
            })
            .onFailure([&seen, view](const BackendAnswer &answer) {
                ++seen.failures;
                seen.answer = answer;
                seen.overlayInHandler = ProgressHUD::isShown(view);
            })
            .start();
        QVERIFY(ProgressHUD::isShown(view));
        QTRY_VERIFY(seen.successes + seen.failures > 0 || !ProgressHUD::isShown(view));
    }

private slots:
    void initTestCase() { m_backend = backendfixture::startBackend(); }

    void init()
    {
        m_view = std::make_unique<QWidget>();
        m_view->resize(375, 667);
        m_tokens = backendfixture::signIn(*m_backend, "101");
        m_backend->clearJournal();
        Toast::clearRecent();
        m_log = std::make_unique<harness::LogCapture>();
    }

    void cleanup()
    {
        // No token, password or one-time password ever reaches the log.
        const QString log = m_log->all();
        m_log.reset();
        for (const QString &secret : {m_tokens.accessToken, m_tokens.refreshToken,
                                      platform::SecureStore::shared().stringForKey("auth_key"),
                                      platform::SecureStore::shared().stringForKey("refresh_token"),
                                      QString("pw-secret-1"), QString("483920")})
            QVERIFY2(secret.isEmpty() || !log.contains(secret), qPrintable(secret));
        m_view.reset();
        m_backend->setAnswerDelay("echo", 0);
        m_backend->setAnswerDelay("getToken", 0);
    }

    void successHandsTheAnswerToTheScreen()
    {
        Seen seen;
        run(BackendCall::post(m_view.get(), "echo", "name=Ann&password=pw-secret-1&otp=483920")
                .label("All Clear Data :%@"),
            seen);
        QCOMPARE(seen.successes, 1);
        QCOMPARE(seen.failures, 0);
        QVERIFY(seen.answer.status);
        QCOMPARE(seen.answer.data.toObject().value("fields").toObject().value("name"), QJsonValue("Ann"));
        QCOMPARE(seen.answer.message, QString("Echo"));
        QVERIFY(!ProgressHUD::isShown(m_view.get()));
        // Logged with the label, secrets masked.
        QVERIFY(m_log->all().contains("All Clear Data :{"));
        QVERIFY(m_log->all().contains("password = ***;"));
        QVERIFY(harness::backendRoundTrip());
        QVERIFY(Toast::recentTexts().isEmpty());
    }

    // A list screen takes the rows out of the answer to hold them alone; what else the answer
    // says stays, and nothing in it still refers to the rows.
    void takingTheDataLeavesTheRestOfTheAnswer()
    {
        BackendAnswer answer =
            BackendAnswer::fromBody(R"({"status":true,"code":7,"message":"Connections","data":[{"id":"1"}]})");
        QCOMPARE(answer.takeData(), QJsonValue(QJsonArray{QJsonObject{{"id", "1"}}}));
        QVERIFY(answer.data.isUndefined());
        QVERIFY(!answer.envelope.contains("data"));
        QCOMPARE(answer.json, QJsonValue(answer.envelope));
        QVERIFY(answer.status);
        QCOMPARE(answer.code, 7);
        QCOMPARE(answer.envelope.value("message"), QJsonValue("Connections"));
        QVERIFY(answer.takeData().isUndefined());

        BackendAnswer list = BackendAnswer::fromBody("[1,2]"); // no envelope: the list stays whole
        QVERIFY(!list.takeData().isArray());
        QCOMPARE(list.json, QJsonValue(QJsonArray{1, 2}));
    }

    void answersWithoutALabelAreNotLogged()
    {
        Seen seen;
        run(BackendCall::post(m_view.get(), "echo", "otp=483920"), seen);
        QCOMPARE(seen.successes, 1);
        QVERIFY(!m_log->all().contains("Echo"));
        QVERIFY(!m_log->all().contains("fields"));
    }

    void transportErrorOnlyHidesTheOverlay()
    {
        m_backend->dropOnce("echo");
        Seen seen;
        run(BackendCall::get(m_view.get(), "echo").label("Request List :%@").retryTag(RetryTags::AllConnectionList),
            seen);
        QVERIFY(!ProgressHUD::isShown(m_view.get()));
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(seen.successes + seen.failures, 0);
        QVERIFY(Toast::recentTexts().isEmpty());
        QVERIFY(!m_log->all().contains("Request List"));
        QCOMPARE(requestsTo(*m_backend, "getToken"), 0);
    }

    // Refusals show "message" after 0.1 s; 410000 is one of them when the request has no tag.
    void refusalsShowTheMessage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("retryTag");
        QTest::newRow("refusal") << 400001 << "Please enter your password" << QString(RetryTags::RequestList);
        QTest::newRow("410000 without a retry tag") << 410000 << "Access token expired" << QString();
        QTest::newRow("refusal without message") << 400001 << QString() << QString();
    }

    void refusalsShowTheMessage()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, retryTag);
        m_backend->answerOnce("echo", false, code, message);
        Seen seen;
        run(BackendCall::get(m_view.get(), "echo").retryTag(retryTag), seen);
        QCOMPARE(seen.failures, 1);
        QCOMPARE(seen.successes, 0);
        QCOMPARE(seen.answer.code, qint64(code));
        QVERIFY(!ProgressHUD::isShown(m_view.get()));
        QTRY_COMPARE(Toast::recentTexts(), QStringList{message});
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(requestsTo(*m_backend, "getToken"), 0);
    }

    // An answer with an HTTP error status is still an answer: its envelope is read and shown.
    void httpErrorStatusesStillCarryTheirEnvelope_data()
    {
        QTest::addColumn<int>("httpStatus");
        for (int status : {400, 401, 404, 407, 418, 422, 500, 503})
            QTest::newRow(qPrintable(QString::number(status))) << status;
    }
    void httpErrorStatusesStillCarryTheirEnvelope()
    {
        QFETCH(int, httpStatus);
        const QString path = QStringLiteral("/status-%1").arg(httpStatus);
        m_backend->addRoute(path, [httpStatus](const ReceivedRequest &) {
            LocalBackend::RawReply reply;
            reply.httpStatus = httpStatus;
            reply.body = R"({"status":false,"code":400001,"message":"Refused"})";
            return reply;
        });
        QUrl url = m_backend->baseUrl();
        url.setPath(path);
        Seen seen;
        run(BackendCall(m_view.get(), platform::URLRequest(url)), seen);
        QCOMPARE(seen.failures, 1);
        QCOMPARE(seen.answer.code, qint64(400001));
        QTRY_COMPARE(Toast::recentTexts(), QStringList{"Refused"});
    }

    // A body that is no JSON reads as a refusal with code 0; having no message of its own, the
    // toast names the HTTP status instead of showing nothing.
    void nonJsonBodyIsARefusalNamingTheStatus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("toast");
        QTest::newRow("an image") << "image" << "Unexpected answer from the server (HTTP 200).";
        QTest::newRow("a proxy's error page") << "proxy" << "Unexpected answer from the server (HTTP 502).";
        QTest::newRow("a list, not an envelope") << "list" << "Unexpected answer from the server (HTTP 200).";
    }
    void nonJsonBodyIsARefusalNamingTheStatus()
    {
        QFETCH(QString, kind);
        QFETCH(QString, toast);
        QUrl url(BackendSettings::imageBase() + "profile/demo-personal.jpg");
        if (kind != "image") {
            const QString path = "/not-an-envelope-" + kind;
            m_backend->addRoute(path, [kind](const ReceivedRequest &) {
                LocalBackend::RawReply reply;
                reply.httpStatus = kind == "proxy" ? 502 : 200;
                reply.mimeType = kind == "proxy" ? "text/html" : "application/json";
                reply.body = kind == "proxy" ? "<html><body><h1>502 Bad Gateway</h1></body></html>" : "[1,2]";
                return reply;
            });
            url = m_backend->baseUrl();
            url.setPath(path);
        }
        Seen seen;
        run(BackendCall(m_view.get(), platform::URLRequest(url)).label("Response String :%@"), seen);
        QCOMPARE(seen.failures, 1);
        QVERIFY(!seen.answer.status);
        QCOMPARE(seen.answer.code, qint64(0));
        if (kind != "list") {
            QVERIFY(seen.answer.json.isUndefined());
            QVERIFY(m_log->lines().contains("Response String :(null)"));
        }
        QTRY_COMPARE(Toast::recentTexts(), QStringList{toast});
    }

    void expiredTokenWithATagStartsTheRefreshInsteadOfAToast()
    {
        m_backend->expireAccessToken(m_tokens.accessToken);
        QObject observer;
        QStringList updated;
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, "UpdateToken", [&](const platform::Notification &n) { updated << n.object.toString(); });

        Seen seen;
        run(BackendCall::get(m_view.get(), "echo")
                .retryTag(RetryTags::AllConnectionList)
                .overlay(BackendCall::OverlayHide::KeepWhileRefreshing),
            seen);
        QCOMPARE(seen.failures, 1);
        QCOMPARE(seen.answer.code, qint64(410000));
        QVERIFY(ProgressHUD::isShown(m_view.get())); // the retry takes it over
        QTRY_COMPARE(updated, QStringList{RetryTags::AllConnectionList});
        QCOMPARE(requestsTo(*m_backend, "getToken"), 1);
        QVERIFY(harness::backendRoundTrip());
        QVERIFY(Toast::recentTexts().isEmpty());
    }

    // Where the overlay is hidden: before or after the handlers, or kept while a refresh runs
    // and hidden when that refresh gets nowhere.
    void overlayIsHiddenWhereTheScreenSays_data()
    {
        QTest::addColumn<BackendCall::OverlayHide>("mode");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("shownInHandler");
        QTest::addColumn<bool>("shownAfterAnswer");
        using H = BackendCall::OverlayHide;
        QTest::newRow("before, success") << H::BeforeHandling << false << false << false;
        QTest::newRow("after, success") << H::AfterHandling << false << true << false;
        QTest::newRow("by screen, success") << H::ByScreen << false << true << true;
        QTest::newRow("after, refresh") << H::AfterHandling << true << true << false;
        QTest::newRow("keep, refresh") << H::KeepWhileRefreshing << true << true << true;
        QTest::newRow("by screen, refresh") << H::ByScreen << true << true << true;
    }

    void overlayIsHiddenWhereTheScreenSays()
    {
        QFETCH(BackendCall::OverlayHide, mode);
        QFETCH(bool, expired);
        QFETCH(bool, shownInHandler);
        QFETCH(bool, shownAfterAnswer);
        if (expired) {
            m_backend->expireAccessToken(m_tokens.accessToken);
            m_backend->answerOnce("getToken", false, 500000, "Try later");
            m_backend->setAnswerDelay("getToken", 300); // the overlay is looked at meanwhile
        }
        QObject observer;
        bool refreshFailed = false;
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, "TokenRefreshFailed", [&](const platform::Notification &) { refreshFailed = true; });

        Seen seen;
        run(BackendCall::get(m_view.get(), "echo").retryTag(RetryTags::FAQ).overlay(mode), seen);
        QCOMPARE(seen.overlayInHandler, shownInHandler);
        QCOMPARE(ProgressHUD::isShown(m_view.get()), shownAfterAnswer);
        if (expired) {
            // A refresh that gets nowhere never leaves the screen blocked.
            QTRY_VERIFY(refreshFailed);
            QVERIFY(!ProgressHUD::isShown(m_view.get()));
        }
    }

    // A long list is made into rows off the main thread: the preparation runs on a worker, with
    // the answer's "data", and the success handler, on the main thread, finds what it made. A
    // refusal is handled as ever, without a preparation.
    void aPreparationRunsOffTheMainThreadBeforeTheHandler()
    {
        BackendCall::setOffMainThreadBytesForTesting(0); // every answer counts as long
        const auto restore = qScopeGuard([] { BackendCall::setOffMainThreadBytesForTesting(-1); });
        QThread *preparedOn = nullptr;
        QJsonValue preparedData;
        Seen seen;
        QThread *handledOn = nullptr;
        QString made;
        BackendCall::post(m_view.get(), "echo", "name=Ann")
            .label("Request List :%@")
            .prepareOffMainThread([&](BackendAnswer &answer) {
                preparedOn = QThread::currentThread();
                preparedData = answer.data;
                answer.prepared = answer.takeData().toObject().value("fields").toObject().value("name").toString();
            })
            .onSuccess([&](BackendAnswer &answer) {
                ++seen.successes;
                handledOn = QThread::currentThread();
                made = std::any_cast<QString>(answer.prepared);
                seen.overlayInHandler = ProgressHUD::isShown(m_view.get());
            })
            .start();
        QTRY_COMPARE(seen.successes, 1);
        QVERIFY(preparedOn && preparedOn != QThread::currentThread());
        QCOMPARE(handledOn, QThread::currentThread());
        QVERIFY(preparedData.isObject());
        QCOMPARE(made, QString("Ann"));
        QVERIFY(seen.overlayInHandler);
        QTRY_VERIFY(!ProgressHUD::isShown(m_view.get()));
        QVERIFY(m_log->all().contains("Request List :{"));

        m_backend->answerOnce("echo", false, 400100, "Refused");
        bool prepared = false;
        int refusals = 0;
        BackendCall::post(m_view.get(), "echo", "name=Ann")
            .prepareOffMainThread([&](BackendAnswer &) { prepared = true; })
            .onFailure([&](const BackendAnswer &) { ++refusals; })
            .start();
        QTRY_COMPARE(refusals, 1);
        QVERIFY(!prepared);
        QTRY_VERIFY(Toast::recentTexts().contains("Refused"));
    }

    // The screen goes while its answer is being prepared: the handler never runs.
    void screenThatGoesDuringThePreparationGetsNothing()
    {
        BackendCall::setOffMainThreadBytesForTesting(0);
        const auto restore = qScopeGuard([] { BackendCall::setOffMainThreadBytesForTesting(-1); });
        QSemaphore preparing, goOn;
        bool handled = false;
        BackendCall::get(m_view.get(), "echo")
            .prepareOffMainThread([&](BackendAnswer &) {
                preparing.release();
                goOn.acquire();
            })
            .onSuccess([&](const BackendAnswer &) { handled = true; })
            .start();
        QTRY_VERIFY(preparing.available() == 1);
        m_view.reset();
        goOn.release();
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(100);
        QVERIFY(!handled);
        m_view = std::make_unique<QWidget>();
    }

    void screenThatHasGoneGetsNothing()
    {
        m_backend->setAnswerDelay("echo", 200);
        bool handled = false;
        BackendCall::get(m_view.get(), "echo").onSuccess([&](const BackendAnswer &) { handled = true; }).start();
        m_view.reset();
        QTRY_COMPARE(requestsTo(*m_backend, "echo"), 1);
        // Nothing shows that the answer has come, so the round trip is answered well after it: at
        // least 200 ms after the first (each request has a connection of its own, and an answer
        // written just after the first could be handled before it).
        m_backend->setAnswerDelay("echo", 400);
        QVERIFY(harness::backendRoundTrip());
        QVERIFY(!handled);
        m_view = std::make_unique<QWidget>();
    }

    // A labelled answer of 300 nested lists: no log text is made while the log is off; a log
    // that is on shows it cut after a few levels.
    void aDeeplyNestedAnswerIsFormattedOnlyForALogThatIsOn()
    {
        const QJsonValue nested = QJsonDocument::fromJson(nestedjson::lists(300)).array();
        m_backend->addEndpoint("nested", QHttpServerRequest::Method::Get, LocalBackend::Access::Public,
                               [nested](const ReceivedRequest &) { return BackendReply::success(nested); });
        m_log.reset(); // the suite's capture would turn the log on
        const quint64 before = platform::DebugLog::textsMade();
        Seen quiet;
        run(BackendCall::get(m_view.get(), "nested").label("Nested :%@"), quiet);
        const quint64 madeWhileOff = platform::DebugLog::textsMade() - before;
        m_log = std::make_unique<harness::LogCapture>();
        QCOMPARE(quiet.successes, 1);
        QCOMPARE(madeWhileOff, quint64(0));

        Seen logged;
        run(BackendCall::get(m_view.get(), "nested").label("Nested :%@"), logged);
        QCOMPARE(logged.successes, 1);
        QVERIFY(m_log->all().contains("Nested :{"));
        QVERIFY(m_log->all().contains("(...)"));
        QVERIFY(m_log->all().size() < 8 * 1024);
    }
};

QTEST_MAIN(BackendCallTest)
#include "tst_backendcall.moc"
