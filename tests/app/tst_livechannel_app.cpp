// The application's live channel against the local backend: sign-on, the position poll, the
// messages the screens send, the merge of incoming requests, and reconnecting after a failure.
#include "app/AppDelegate.h"
#include "core/location/QmMapLocations.h"
#include "core/store/StoreManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ContactStore.h"
#include "platform/services/ContactsAccess.h"
#include "platform/storage/SecureStore.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "home/HomeTestKit.h"
#include "platform/net/WebSocketClient.h"
#include "support/AppHarness.h"
#include "support/BackendFixture.h"
#include "support/NestedJson.h"
#include "platform/foundation/DebugLog.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace platform;

namespace {
const QString kMe = QStringLiteral("101");
constexpr double kPoll = 0.15;
constexpr double kReconnect = 0.3;

QStringList receivedCases(LocalBackend &backend)
{
    QStringList cases;
    for (const LiveMessage &message : backend.liveJournal(kMe))
        if (message.direction == LiveMessage::Direction::Received)
            cases << message.caseValue();
    return cases;
}

QList<LiveMessage> received(LocalBackend &backend, const QString &caseValue)
{
    QList<LiveMessage> found;
    for (const LiveMessage &message : backend.liveJournal(kMe))
        if (message.direction == LiveMessage::Direction::Received && message.caseValue() == caseValue)
            found << message;
    return found;
}

// A live-channel server of the test's own: it counts connections and does to each one what
// the test says, as soon as it opens.
class ScriptedServer
{
public:
    std::function<void(QWebSocket *)> onConnection;
    int connections = 0;

    ScriptedServer() : m_server(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode)
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket *peer = m_server.nextPendingConnection()) {
                ++connections;
                peer->setParent(&m_server);
                if (onConnection)
                    onConnection(peer);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QWebSocketServer m_server;
};

int activePollTimers(AppDelegate *delegate)
{
    int count = 0;
    for (QTimer *timer : delegate->findChildren<QTimer *>())
        count += timer->isActive() && !timer->isSingleShot() ? 1 : 0;
    return count;
}

// Waits until the channel's poll timer has fired that many times more: the later event a check
// that the polls sent nothing waits for. False when no poll timer starts or it does not fire.
bool waitForPolls(AppDelegate *delegate, int ticks)
{
    // The poll timer starts when the sign-on's answer comes back, which may still be on its way.
    QTimer *poll = nullptr;
    const auto findPoll = [&poll, delegate] {
        for (QTimer *timer : delegate->findChildren<QTimer *>())
            if (timer->isActive() && !timer->isSingleShot())
                poll = timer;
        return poll != nullptr;
    };
    // Generous waits: a loaded machine (the sanitizer run beside other suites) is slow to answer.
    if (!QTest::qWaitFor(findPoll, 15000))
        return false;
    int fired = 0;
    const QMetaObject::Connection counting = QObject::connect(poll, &QTimer::timeout, [&fired] { ++fired; });
    const bool done = QTest::qWaitFor([&fired, ticks] { return fired >= ticks; }, 15000);
    QObject::disconnect(counting);
    return done;
}
} // namespace

class LiveChannelAppTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LocalBackend> m_backend;
    AppDelegate *m_delegate = nullptr;

    void openChannel()
    {
        m_delegate->connectWebSocket();
        QTRY_VERIFY(m_delegate->isSocketConnected);
    }

private slots:
    void initTestCase() { m_backend = backendfixture::startBackend(); }
    void init()
    {
        backendfixture::signIn(*m_backend, kMe);
        m_delegate = harness::launch();
        // The position updates start after the first frame (here, with no window, on the next turn).
        QTRY_VERIFY(QmMapLocations::sharedInstance()->isUpdating());
        m_delegate->setLiveChannelTimingForTesting(kPoll, kReconnect);
        m_backend->clearLiveJournal();
        Toast::clearRecent();
    }
    void cleanup()
    {
        m_delegate->stopSocket();
        harness::terminate();
        qunsetenv("QUORVANTEL_ADDRESS_BOOK");
    }

    void signsOnThenPollsWithThePositionTexts()
    {
        // The texts are the test's own: the demo track's next fix must not replace them on a slow run.
        if (platform::LocationManager *manager = QmMapLocations::sharedInstance()->locationManager)
            manager->stopUpdatingLocation();
        m_delegate->str_latitude = "51.500700";
        m_delegate->str_longitude = "-0.124600";
        openChannel();
        QTRY_VERIFY(receivedCases(*m_backend).contains("3"));
        const QStringList cases = receivedCases(*m_backend);
        QCOMPARE(cases.first(), QString("1"));
        QCOMPARE(cases.mid(1, 2), QStringList({"2", "3"})); // each tick: the position, then the poll
        const QJsonObject position = received(*m_backend, "2").first().message;
        QCOMPARE(position["lat"], QJsonValue("51.500700"));
        QCOMPARE(position["lng"], QJsonValue("-0.124600"));
        QCOMPARE(position["customer_id"], m_backend->state().accountById(kMe)->record["customer_id"]);
        QCOMPARE(activePollTimers(m_delegate), 1);
    }

    void aSecondSignOnAnswerLeavesOnePollTimer()
    {
        openChannel();
        QTRY_COMPARE(activePollTimers(m_delegate), 1);
        m_delegate->didReceiveMessageWithString(m_delegate->webSocketServer, R"({"key":"socket_connected"})");
        m_delegate->didReceiveMessageWithString(m_delegate->webSocketServer, R"({"key":"socket_connected"})");
        QCOMPARE(activePollTimers(m_delegate), 1);
    }

    void noPositionMeansNoPoll()
    {
        // No position yet: the replayed track is stopped before it reports one.
        QmMapLocations::sharedInstance()->locationManager->stopUpdatingLocation();
        m_delegate->str_latitude = "";
        openChannel();
        QTRY_COMPARE(receivedCases(*m_backend), QStringList{"1"});
        QVERIFY(waitForPolls(m_delegate, 3));
        QCOMPARE(receivedCases(*m_backend), QStringList{"1"}); // latitude "" : neither "2" nor "3"
    }

    void withoutAUserRecordNothingIsSentOrMerged()
    {
        openChannel();
        // The sign-on's answer starts the polls only while there is a user record: it comes first,
        // and what the polls sent before the record went reaches the backend (in this process) by the
        // next tick.
        QVERIFY(waitForPolls(m_delegate, 1));
        UserDefaults::standard().removeObjectForKey("userDetails");
        QVERIFY(waitForPolls(m_delegate, 1));
        m_backend->clearLiveJournal();
        m_delegate->str_latitude = "51.500700";
        m_delegate->str_longitude = "-0.124600";
        m_delegate->str_to_customer_id = "201";
        m_delegate->str_card_type = "1";
        QVERIFY(!m_delegate->ShareContactsToBusinessOrFriendly());
        m_delegate->didReceiveMessageWithString(m_delegate->webSocketServer,
                                                R"({"key":"new_request","response":{"data":{"id":"5"}}})");
        QVERIFY(StoreManager::shared()->global_requests_list.isEmpty());
        QVERIFY(waitForPolls(m_delegate, 3));
        QVERIFY(received(*m_backend, "2").isEmpty());
    }

    void sharesAndAnswersCarryTheirCases()
    {
        openChannel();
        m_delegate->str_to_customer_id = "201";
        m_delegate->str_card_type = "2";
        QVERIFY(m_delegate->ShareContactsToBusinessOrFriendly());
        QTRY_COMPARE(received(*m_backend, "4").size(), 1);
        const QJsonObject share = received(*m_backend, "4").first().message;
        QCOMPARE(share["to_customer_id"], QJsonValue("201"));
        QCOMPARE(share["connection_type"], QJsonValue("2"));
        QVERIFY(share.contains("from_customer_id"));

        for (const auto &[type, caseValue] : {std::pair{"1", "5"}, {"2", "6"}, {"3", "7"}, {"9", "7"}}) {
            QVERIFY(m_delegate->AcceptRejectSendSocketRequestType(type, "77"));
            QTRY_VERIFY(!received(*m_backend, caseValue).isEmpty());
            QCOMPARE(received(*m_backend, caseValue).last().message["request_id"], QJsonValue("77"));
        }
    }

    void sendsReportFailureWhenTheChannelIsClosed()
    {
        QVERIFY(!m_delegate->AcceptRejectSendSocketRequestType("1", "77")); // never opened
        openChannel();
        m_delegate->stopSocket();
        QVERIFY(!m_delegate->AcceptRejectSendSocketRequestType("1", "77"));
    }

    void newRequestsMergeByIdAndShowTheOverlayOnce()
    {
        QObject observer;
        int updates = 0;
        NotificationCenter::defaultCenter().addObserver(&observer, "UpdateNewRequests",
                                                        [&](const Notification &) { ++updates; });
        StoreManager::shared()->global_requests_list = {QJsonObject{{"id", "3"}, {"full_name", "Other"}}};
        m_delegate->didReceiveMessageWithString(
            nullptr, R"({"key":"new_request","response":{"data":{"id":7,"full_name":"First","nick_name":null}}})");
        m_delegate->didReceiveMessageWithString(
            nullptr, R"({"key":"new_request","response":{"data":{"id":"7","full_name":"Second"}}})");
        QTRY_COMPARE(updates, 2); // a burst is handled in slices
        const QList<QJsonObject> &requests = StoreManager::shared()->global_requests_list;
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.last()["full_name"].toString(), QString("Second"));
        QCOMPARE(requests.first()["id"].toString(), QString("3"));
        int overlays = 0;
        for (QWidget *child : m_delegate->window()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            overlays += tagOf(child) == 99999 ? 1 : 0;
        QCOMPARE(overlays, 1);
    }

    void acceptedAndSentBackPostsTheScrubbedPersonThenToasts()
    {
        QObject observer;
        QVariantMap saved;
        NotificationCenter::defaultCenter().addObserver(&observer, "ContactSave",
                                                        [&](const Notification &n) { saved = n.userInfo; });
        m_delegate->didReceiveMessageWithString(
            nullptr,
            R"({"key":"request_accepted_send","response":{"message":"Card received","data":{"full_name":"Tomás","email":null}}})");
        QCOMPARE(saved.value("full_name").toString(), QString("Tomás"));
        QCOMPARE(saved.value("email").toString(), QString(""));
        QTRY_COMPARE(Toast::lastText(), QString("Card received"));

        QObject other;
        QVariantMap forwarded;
        NotificationCenter::defaultCenter().addObserver(&other, "NotificationData",
                                                        [&](const Notification &n) { forwarded = n.userInfo; });
        m_delegate->didReceiveMessageWithString(nullptr, R"({"key":"near_by_customer","response":{"customer_info":[]}})");
        QCOMPARE(forwarded.value("key").toString(), QString("near_by_customer"));
    }

    // The requester's side of the address-book road: the card a person sends back with the accept
    // is saved from the live channel, with no overlay up and access to the address book not asked
    // yet; a plain accept saves nobody on this side.
    void theRequesterSavesOnlyACardSentBack_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("accepted and sent back") << "202" << "Tomás Rivera accepted your request and shared a card with you"
                                                << QStringList{"FN:Tomás Rivera"};
        QTest::newRow("accepted") << "201" << "Maya Okafor accepted your request" << QStringList{};
    }

    void theRequesterSavesOnlyACardSentBack()
    {
        QFETCH(QString, recipient);
        QFETCH(QString, toast);
        QFETCH(QStringList, saved);
        QTemporaryDir book;
        qputenv("QUORVANTEL_ADDRESS_BOOK", book.filePath("book").toUtf8());
        ContactsAccess::shared().setStatus(ContactsAccess::Status::NotDetermined);
        m_delegate->window()->show();
        openChannel();

        m_delegate->str_to_customer_id = recipient;
        m_delegate->str_card_type = "1";
        QVERIFY(m_delegate->ShareContactsToBusinessOrFriendly());
        QTRY_COMPARE_WITH_TIMEOUT(Toast::lastText(), toast, 5000);
        QVERIFY(!viewWithTag(m_delegate->window(), AppDelegate::kRequestOverlayTag));
        if (!saved.isEmpty()) {
            QTRY_VERIFY(ContactsAccess::shared().prompt());
            QVERIFY(ContactsAccess::shared().prompt()->tapAction("OK"));
        } else {
            QVERIFY(!ContactsAccess::shared().prompt());
        }
        QThreadPool::globalInstance()->waitForDone();
        QStringList names;
        const QDir folder(ContactStore::addressBookFolder());
        for (const QString &file : folder.entryList({"*.vcf"}, QDir::Files)) {
            QFile card(folder.filePath(file));
            QVERIFY(card.open(QIODevice::ReadOnly));
            for (const QString &line : QString::fromUtf8(card.readAll()).split("\r\n"))
                if (line.startsWith("FN:"))
                    names << line;
        }
        QCOMPARE(names, saved);
    }

    void aFailureReconnectsUntilTheUserStops()
    {
        // A server that accepts and drops every connection: each attempt fails.
        QTcpServer dropper;
        QVERIFY(dropper.listen(QHostAddress::LocalHost));
        int attempts = 0;
        connect(&dropper, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = dropper.nextPendingConnection()) {
                ++attempts;
                socket->abort();
                socket->deleteLater();
            }
        });
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(dropper.serverPort()));
        m_delegate->connectWebSocket();
        QTRY_VERIFY_WITH_TIMEOUT(attempts >= 2, 5000); // the first attempt and a reconnect

        // Stopping right after a failure cancels the reconnect it scheduled.
        const int before = attempts;
        QTRY_VERIFY(!m_delegate->isSocketConnected);
        m_delegate->stopSocket();
        QTest::qWait(int(kReconnect * 1000 * 4));
        QVERIFY(attempts <= before + 1); // at most the attempt already under way
        const int settled = attempts;
        QTest::qWait(int(kReconnect * 1000 * 3));
        QCOMPARE(attempts, settled);
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(m_backend->webSocketPort()));
    }

    // A failure still queued when the user stops belongs to the old client: nothing comes of it,
    // so no sign-on and no position go out afterwards, even once the backend can be reached.
    void aFailureQueuedAtStopOpensNothing()
    {
        m_delegate->str_latitude = "51.500700";
        m_delegate->str_longitude = "-0.124600";
        QTcpServer dropper;
        QVERIFY(dropper.listen(QHostAddress::LocalHost));
        connect(&dropper, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = dropper.nextPendingConnection()) {
                socket->abort();
                socket->deleteLater();
            }
        });
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(dropper.serverPort()));
        m_delegate->connectWebSocket();
        const QList<WebSocketClient *> clients = m_delegate->findChildren<WebSocketClient *>();
        QCOMPARE(clients.size(), 1);
        QWebSocket *socket = clients.first()->findChild<QWebSocket *>();
        QVERIFY(socket);

        // Connected after the client's own handlers: the failure report is queued by then.
        bool stopped = false;
        const auto stopNow = [&] {
            if (stopped)
                return;
            stopped = true;
            qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(m_backend->webSocketPort()));
            m_delegate->stopSocket();
        };
        connect(socket, &QWebSocket::disconnected, this, stopNow);
        connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, stopNow);
        QTRY_VERIFY(stopped);

        QTest::qWait(int((kReconnect * 3 + kPoll * 3) * 1000));
        QCOMPARE(receivedCases(*m_backend), QStringList());
        QVERIFY(!m_delegate->isSocketConnected);
    }

    // How the channel takes the server's own close: a passing condition on the server's side (and a
    // message past the size limit) is tried again on the reconnect schedule; a normal close stays
    // closed and is announced, so the switch can show it.
    void theServersCloseReconnectsOrEndsTheChannel_data()
    {
        QTest::addColumn<int>("closeCode");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("going away") << 1001 << true;
        QTest::newRow("internal error") << 1011 << true;
        QTest::newRow("service restart") << 1012 << true;
        QTest::newRow("try again later") << 1013 << true;
        QTest::newRow("message past the limit") << 0 << true;
        QTest::newRow("normal close") << 1000 << false;
    }
    void theServersCloseReconnectsOrEndsTheChannel()
    {
        QFETCH(int, closeCode);
        QFETCH(bool, reconnects);
        ScriptedServer server;
        server.onConnection = [closeCode](QWebSocket *peer) {
            if (closeCode == 0)
                peer->sendTextMessage(QString(WebSocketClient::kMaxMessageBytes + 1, QLatin1Char('x')));
            else
                peer->close(QWebSocketProtocol::CloseCode(closeCode), QStringLiteral("server"));
        };
        QObject observer;
        int ended = 0;
        NotificationCenter::defaultCenter().addObserver(&observer, AppDelegate::kLiveChannelEnded,
                                                        [&](const Notification &) { ++ended; });
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(server.port()));
        m_delegate->connectWebSocket();
        if (reconnects) {
            QTRY_VERIFY_WITH_TIMEOUT(server.connections >= 3, 10000);
            QCOMPARE(ended, 0);
        } else {
            QTRY_COMPARE(ended, 1);
            QTest::qWait(int(kReconnect * 3 * 1000));
            QCOMPARE(server.connections, 1);
            QCOMPARE(ended, 1);
        }
        m_delegate->stopSocket();
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(m_backend->webSocketPort()));
    }

    // A channel refused for its token whose refresh gets nowhere, or that is refused again with the
    // fresh token, stays closed: the home screen's switch goes off and says why.
    void aRefusedChannelThatCannotBeMendedTurnsTheSwitchOff_data()
    {
        QTest::addColumn<bool>("refreshGetsNowhere");
        QTest::newRow("refresh gets nowhere") << true;
        QTest::newRow("refused again with the fresh token") << false;
    }
    void aRefusedChannelThatCannotBeMendedTurnsTheSwitchOff()
    {
        QFETCH(bool, refreshGetsNowhere);
        harness::terminate();
        HomeVC *home = homekit::launchHome(*m_backend, kMe);
        QVERIFY(home);
        m_delegate = AppDelegate::shared();
        home->view();
        ScriptedServer server;
        server.onConnection = [](QWebSocket *peer) {
            peer->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("token refused"));
        };
        if (refreshGetsNowhere) {
            m_backend->answerOnce("getToken", false, 500001, "Server busy");
        } else {
            qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(server.port()));
        }
        StoreManager::shared()->global_auth_key = "not-a-token";
        Toast::clearRecent();
        homekit::flipSwitch(home);
        QVERIFY(home->switch_controll->isOn());
        QTRY_VERIFY_WITH_TIMEOUT(!home->switch_controll->isOn(), 10000);
        QTRY_COMPARE(Toast::lastText(),
                     QString("You are no longer discoverable: the connection to the server closed."));
        QVERIFY(!m_delegate->isSocketConnected);
        QCOMPARE(server.connections, refreshGetsNowhere ? 0 : 2);
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(m_backend->webSocketPort()));
    }

    // The backend ties the channel to the user by its access token. A refused channel refreshes
    // the token once and opens again with the new one; a refused refresh ends the session.
    void aRefusedChannelRefreshesTheTokenAndOpensAgain_data()
    {
        QTest::addColumn<bool>("refreshWorks");
        QTest::newRow("refresh works") << true;
        QTest::newRow("refresh refused") << false;
    }
    void aRefusedChannelRefreshesTheTokenAndOpensAgain()
    {
        QFETCH(bool, refreshWorks);
        if (!refreshWorks)
            SecureStore::shared().setString("not-a-refresh-token", "refresh_token");
        QStringList endings;
        QObject observer;
        for (const char *name : {"UpdateToken", "TokenExpired"})
            NotificationCenter::defaultCenter().addObserver(&observer, name, [&](const Notification &n) {
                endings << n.name + ":" + n.object.toString();
            });
        StoreManager::shared()->global_auth_key = "not-a-token";
        m_delegate->connectWebSocket();
        if (refreshWorks) {
            QTRY_VERIFY(!received(*m_backend, "1").isEmpty()); // signed on over the reopened channel
            QVERIFY(StoreManager::shared()->global_auth_key != "not-a-token");
            QCOMPARE(endings, QStringList{"UpdateToken:LiveChannel"});
        } else {
            QTRY_COMPARE(endings, QStringList{"TokenExpired:LiveChannel"});
            QTest::qWait(200);
            QVERIFY(received(*m_backend, "1").isEmpty());
        }
    }

    // A 40 KB message of 300 nested lists makes no log text while the log is off; a log that is
    // on shows it cut after a few levels.
    void aDeeplyNestedMessageIsFormattedOnlyForALogThatIsOn()
    {
        const QString message = QString::fromLatin1(nestedjson::lists(300));
        QVERIFY(message.size() > 36 * 1024);
        const quint64 before = DebugLog::textsMade();
        m_delegate->didReceiveMessageWithString(nullptr, message);
        QCOMPARE(DebugLog::textsMade(), before);

        harness::LogCapture log;
        m_delegate->didReceiveMessageWithString(nullptr, message);
        QVERIFY(log.all().contains("Socket Json is : ("));
        QVERIFY(log.all().contains("(...)"));
        QVERIFY(log.all().size() < 8 * 1024);
    }
};

QTEST_MAIN(LiveChannelAppTest)
#include "tst_livechannel_app.moc"
