// The local backend's live channel over real WebSockets on 127.0.0.1: the token check of the
// upgrade, sign-on, the nearby list, sharing and answering between two users, refusals, the
// journal, and the simulated people standing in for the other device.
#include "ImageFolder.h"
#include "LiveChannel.h"
#include "LiveRows.h"
#include "LocalBackend.h"
#include "support/BackendProcess.h"
#include "support/LiveClient.h"
#include "support/RawClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

// The demo position the app's NMEA replay reports, as the app sends it ("%f" texts).
const QString kDemoLat = QStringLiteral("51.500700");
const QString kDemoLng = QStringLiteral("-0.124600");
// Far from every simulated person.
const QString kParisLat = QStringLiteral("48.858400");
const QString kParisLng = QStringLiteral("2.294500");

// Returns the "response" object of an answer or push; a missing or non-object value gives an empty
// object, so the helpers below can chain lookups without checks.
QJsonObject responseOf(const QJsonObject &message)
{
    return message.value(QStringLiteral("response")).toObject();
}

// The answer's "status"; -1 when no answer (or no status) came.
int statusOf(const QJsonObject &message)
{
    // toInt(-1) supplies the default, so a refusal's status 0 stays distinct from a message that
    // carried no status at all.
    return responseOf(message).value(QStringLiteral("status")).toInt(-1);
}

// The payload of an answer, such as a card row or the request id of a "new_request" push; empty
// when either level is missing.
QJsonObject dataOf(const QJsonObject &message)
{
    return responseOf(message).value(QStringLiteral("data")).toObject();
}

// Builds a case "4" message, the share of a card from one customer to another. The ids are
// QJsonValue so callers can pass numbers or text. "connection_type" is the card type as text: "1"
// is the friendly card and "2" the business card, as the tests' own checks show.
QJsonObject shareMessage(const QJsonValue &from, const QJsonValue &to, const QString &type)
{
    return {{QStringLiteral("case_value"), QStringLiteral("4")},
            {QStringLiteral("from_customer_id"), from},
            {QStringLiteral("to_customer_id"), to},
            {QStringLiteral("connection_type"), type}};
}

// Builds an answer to a request. The case value picks the answer: "5" accepts, "6" rejects and "7"
// accepts and sends a card back, as the data rows below pair them with their reply keys. The
// request id goes as text, as the overlay sends it.
QJsonObject answerMessage(const QString &caseValue, const QJsonValue &customerId, const QString &requestId)
{
    return {{QStringLiteral("case_value"), caseValue},
            {QStringLiteral("customer_id"), customerId},
            {QStringLiteral("request_id"), requestId}};
}

// Maps each row's "id" through BackendState::idText, so numeric and text ids compare alike. The
// rows keep their order, which lets a test check the nearest-first order of the nearby list.
QStringList idsOf(const QJsonArray &rows)
{
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids.append(BackendState::idText(row.toObject().value(QStringLiteral("id"))));
    return ids;
}

// The backend program started on free ports; its HTTP base and live-channel address (invalid when
// it did not start: the current test has failed then).
// Signs in over HTTP as the app does; the answer's "data" (empty when no answer came).
QJsonObject signIn(const QUrl &base, const QByteArray &form)
{
    // The manager lives only for this call; QTest::qWaitFor keeps the event loop running so the
    // reply can finish.
    QNetworkAccessManager manager;
    QNetworkRequest login(QUrl(base.toString() + QStringLiteral("/quorvantel/api/login")));
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = manager.post(login, form);
    // The result is not checked: a reply that never finished reads as empty, and the caller's
    // check of the returned data then fails instead.
    [[maybe_unused]] const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
    const QJsonObject data =
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toObject();
    reply->deleteLater();
    return data;
}

// The demo user's sign-in form, URL-encoded as the app posts it; the tests that run the executable
// take "auth_key" and "customer_id" from its answer.
const QByteArray kDemoLogin = "user_name=9876543210&password=Demo%401234&login_type=1&device_id=1234567890"
                              "&device_type=2&dial_code=91";

// Finds the first row whose id matches as text. With no match it returns an empty object, so value
// lookups on it give undefined and toInt() gives 0.
QJsonObject rowWithId(const QJsonArray &rows, const QString &id)
{
    for (const QJsonValue &row : rows) {
        if (BackendState::idText(row.toObject().value(QStringLiteral("id"))) == id)
            return row.toObject();
    }
    return {};
}

} // namespace

// Each test, and each of its data rows, gets a fresh LocalBackend from init() and loses it in
// cleanup(). No token, request, position or journal entry passes from one row to the next.
class TestLiveChannel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void upgradeNeedsAValidToken_data();
    void upgradeNeedsAValidToken();
    void nearbyListsPeopleWithinTheRadius();
    void refusesOtherCustomersAndBadMessages_data();
    void refusesOtherCustomersAndBadMessages();
    void anOversizedMessageClosesTheChannelUnread();
    void connectionsPastTheBoundAreClosedAtOnce();
    void oneCustomersChannelsLeaveAnothersHeld();
    void halfBegunUpgradesLeaveTheHttpFrontAnswered();

    void shareReachesRecipientAndAnswerReachesRequester_data();
    void shareReachesRecipientAndAnswerReachesRequester();
    void shareRefusals_data();
    void shareRefusals();
    void onlyTheRecipientAnswersARequest_data();
    void onlyTheRecipientAnswersARequest();
    void cardDataHoldsTheSharedCardsOnly_data();
    void cardDataHoldsTheSharedCardsOnly();

    void simulatedPeopleAnswerShares_data();
    void simulatedPeopleAnswerShares();
    void simulatedPersonSharesOnSightOnce();
    void simulatedPeopleOfTheFixture();
    void badSimulationKeepsState_data();
    void badSimulationKeepsState();
    void executableServesTheLiveChannel();

private:
    // Issues a fresh access token for the customer and opens a channel with it. Returns null when
    // the channel did not open, so callers check the result with QVERIFY. Because every call
    // issues a new token, one customer may hold several channels at once.
    std::unique_ptr<LiveClient> connectAs(const QString &customerId)
    {
        auto client = std::make_unique<LiveClient>(
            m_backend->webSocketUrl(), m_backend->issueTokens(customerId).accessToken.toUtf8());
        return client->waitForOpen() ? std::move(client) : nullptr;
    }

    // Owned here and replaced per test; connectAs() and every test body reach the backend's state,
    // journal and channel settings through it.
    std::unique_ptr<LocalBackend> m_backend;
};

void TestLiveChannel::init()
{
    m_backend = std::make_unique<LocalBackend>();
    QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
    // The live channel listens on a port of its own, apart from the HTTP front.
    QVERIFY(m_backend->webSocketPort() != 0);
    QVERIFY(m_backend->webSocketPort() != m_backend->httpPort());
    // Simulated people then answer at once rather than after a pause, so their pushes arrive
    // within a test's waits.
    m_backend->setSimulationDelay(0);
}

void TestLiveChannel::cleanup()
{
    m_backend.reset();
}

void TestLiveChannel::upgradeNeedsAValidToken_data()
{
    QTest::addColumn<QString>("token"); // "valid" and "expired" stand for a token issued to 101
    QTest::addColumn<bool>("accepted");

    QTest::newRow("valid") << "valid" << true;
    // A null QString means the client sends no token header at all, while the next row sends one
    // that is empty.
    QTest::newRow("no header") << QString() << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("unknown") << "not-a-token" << false;
    QTest::newRow("expired") << "expired" << false;
}

void TestLiveChannel::upgradeNeedsAValidToken()
{
    QFETCH(QString, token);
    QFETCH(bool, accepted);

    // Keeps the "no header" and "empty" rows apart as a null and an empty QByteArray; any other
    // text is sent as it stands.
    QByteArray header = token.isNull() ? QByteArray() : token.toUtf8();
    // The "valid" and "expired" placeholders are swapped for a real token of 101. For "expired"
    // the backend then expires that same token before the client connects.
    if (token == QLatin1String("valid") || token == QLatin1String("expired"))
        header = m_backend->issueTokens(QStringLiteral("101")).accessToken.toUtf8();
    if (token == QLatin1String("expired"))
        m_backend->expireAccessToken(QString::fromUtf8(header));

    LiveClient client(m_backend->webSocketUrl(), header);
    if (!accepted) {
        // A refused upgrade ends in a policy-violated close. The journal of every customer stays
        // empty, since no message was exchanged.
        QVERIFY(client.waitForClosed());
        QCOMPARE(client.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        QVERIFY(m_backend->liveJournal().isEmpty());
        return;
    }

    QVERIFY(client.waitForOpen());
    QVERIFY(client.roundTrip(101));
    // The round trip appears in the journal as the received case "1" sign-on with no refusal, then
    // the sent "socket_connected" answer with status 1, in that order.
    const QList<LiveMessage> journal = m_backend->liveJournal(QStringLiteral("101"));
    QCOMPARE(journal.size(), 2);
    QCOMPARE(journal.at(0).direction, LiveMessage::Direction::Received);
    QCOMPARE(journal.at(0).caseValue(), QStringLiteral("1"));
    QVERIFY(journal.at(0).refusal.isEmpty());
    QCOMPARE(journal.at(1).direction, LiveMessage::Direction::Sent);
    QCOMPARE(journal.at(1).key(), QStringLiteral("socket_connected"));
    QCOMPARE(journal.at(1).response().value(QStringLiteral("status")).toInt(), 1);
}

void TestLiveChannel::nearbyListsPeopleWithinTheRadius()
{
    auto demo = connectAs(QStringLiteral("101"));
    QVERIFY(demo);

    // The simulated people 120, 200, 260, 320, 400 and 445 m away, nearest first; not Elena
    // (3.4 km), not the user, not Asha (no position).
    const QJsonObject first = demo->nearby(101, kDemoLat, kDemoLng);
    QCOMPARE(first.value(QStringLiteral("status")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("default_profile")).toInt(), 3);
    const QJsonArray rows = first.value(QStringLiteral("customer_info")).toArray();
    // The expected ids are listed nearest first, so the comparison also checks the sort. The gap
    // at 205 is the person beyond the radius, whom the wider radius further down brings in.
    QCOMPARE(idsOf(rows), QStringList({"201", "202", "203", "204", "206", "207"}));

    const QJsonObject maya = rowWithId(rows, QStringLiteral("201"));
    // Every row must carry all of these keys, whether or not they apply to the row's person.
    for (const char *key : {"id", "full_name", "nick_name", "personal_image", "professional_name",
                            "designation", "business_image", "share_type", "default_profile",
                            "connection_type", "request_pending", "is_shared"})
        QVERIFY2(maya.contains(QLatin1String(key)), key);
    QCOMPARE(maya.value(QStringLiteral("full_name")).toString(), QStringLiteral("Maya Okafor"));
    QCOMPARE(maya.value(QStringLiteral("nick_name")).toString(), QStringLiteral("Maya"));
    QCOMPARE(maya.value(QStringLiteral("professional_name")).toString(), QStringLiteral("Dr Maya Okafor"));
    QCOMPARE(maya.value(QStringLiteral("designation")).toString(), QStringLiteral("Architect"));
    QCOMPARE(maya.value(QStringLiteral("personal_image")).toString(), QStringLiteral("profile/maya-personal.jpg"));
    QCOMPARE(maya.value(QStringLiteral("default_profile")).toInt(), 3);
    // Comparing with QJsonValue(0) demands a numeric zero; neither the text "0" nor false passes.
    for (const char *flag : {"share_type", "connection_type", "request_pending", "is_shared"})
        QVERIFY2(maya.value(QLatin1String(flag)) == QJsonValue(0), flag);

    // A second user who reports a position near by appears, on "3" as on "2", until the
    // channel closes.
    auto asha = connectAs(QStringLiteral("102"));
    QVERIFY(asha);
    // Asha reports with case "3", passed explicitly, from about 53 m away: 0.0003° of latitude is
    // about 33 m and 0.0006° of longitude at 51.5° north is about 42 m.
    const QJsonArray ashaRows = asha->nearby(QStringLiteral("102"), QStringLiteral("51.501000"),
                                             QStringLiteral("-0.124000"), "3")
                                    .value(QStringLiteral("customer_info")).toArray();
    QVERIFY(idsOf(ashaRows).contains(QStringLiteral("101")));
    // Demo's row shows "Demo User" as the professional name.
    QCOMPARE(rowWithId(ashaRows, QStringLiteral("101")).value(QStringLiteral("professional_name")).toString(),
             QStringLiteral("Demo User"));
    // Demo's own report on case "3" likewise lists Asha, so the two real users see each other both
    // ways.
    QVERIFY(idsOf(demo->nearby(101, kDemoLat, kDemoLng, "3").value(QStringLiteral("customer_info")).toArray())
                .contains(QStringLiteral("102")));
    asha->socket().close();
    QVERIFY(asha->waitForClosed());
    // The backend learns of the close asynchronously, so QTRY_VERIFY polls until Asha's stored
    // position is dropped; only after that may she be missing from Demo's list.
    QTRY_VERIFY(!m_backend->state().position(QStringLiteral("102")));
    QVERIFY(!idsOf(demo->nearby(101, kDemoLat, kDemoLng).value(QStringLiteral("customer_info")).toArray())
                 .contains(QStringLiteral("102")));

    // The radius is a setting.
    m_backend->setNearbyRadius(5000);
    QVERIFY(idsOf(demo->nearby(101, kDemoLat, kDemoLng).value(QStringLiteral("customer_info")).toArray())
                .contains(QStringLiteral("205")));

    // Nobody near: an empty list and a message the home screen shows instead.
    const QJsonObject alone = demo->nearby(101, QStringLiteral("0.000000"), QStringLiteral("0.000000"));
    QVERIFY(alone.value(QStringLiteral("customer_info")).isArray());
    QVERIFY(alone.value(QStringLiteral("customer_info")).toArray().isEmpty());
    // The answer still carries a "customer_info" array, empty rather than missing, along with a
    // non-empty message.
    QVERIFY(!alone.value(QStringLiteral("message")).toString().isEmpty());
}

void TestLiveChannel::refusesOtherCustomersAndBadMessages_data()
{
    QTest::addColumn<QString>("text");

    // Serialises one object as compact JSON text, exactly as the client will send it.
    auto json = [](const QJsonObject &object) {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    const QString lat = kDemoLat;
    const QString lng = kDemoLng;
    // The customer id is a number here and text in the next row; both are refused, since the
    // channel was opened with 101's token.
    QTest::newRow("sign-on as another customer")
        << json({{"case_value", "1"}, {"customer_id", 102}});
    QTest::newRow("position of another customer")
        << json({{"case_value", "2"}, {"customer_id", "102"}, {"lat", lat}, {"lng", lng}});
    QTest::newRow("share from another customer") << json(shareMessage(102, "201", "1"));
    QTest::newRow("answer for another customer") << json(answerMessage("5", 102, "1"));
    // Without a "customer_id" the message is refused even though it belongs to the channel's own
    // customer.
    QTest::newRow("no customer id") << json({{"case_value", "3"}, {"lat", lat}, {"lng", lng}});
    QTest::newRow("unknown case") << json({{"case_value", "9"}, {"customer_id", 101}});
    QTest::newRow("no case") << json({{"customer_id", 101}});
    QTest::newRow("latitude not a number")
        << json({{"case_value", "2"}, {"customer_id", 101}, {"lat", "north"}, {"lng", lng}});
    // 91 lies past the 90° limit of latitude, so the value parses but is out of range.
    QTest::newRow("latitude out of range")
        << json({{"case_value", "3"}, {"customer_id", 101}, {"lat", "91.000000"}, {"lng", lng}});
    QTest::newRow("no longitude") << json({{"case_value", "2"}, {"customer_id", 101}, {"lat", lat}});
    // The last two rows are not JSON objects at all: plain text, then an array.
    QTest::newRow("not JSON") << "hello";
    QTest::newRow("JSON array") << "[1]";
}

void TestLiveChannel::refusesOtherCustomersAndBadMessages()
{
    QFETCH(QString, text);

    // A request to Asha that a forged answer could otherwise accept.
    const ConnectionRequest request =
        m_backend->state().connections().addRequest(QStringLiteral("201"), QStringLiteral("102"), 1);
    // The id must be 1, because the "answer for another customer" row names request "1".
    QCOMPARE(request.id, qint64(1));

    auto demo = connectAs(QStringLiteral("101"));
    QVERIFY(demo);
    demo->sendText(text);

    // Each bad message brings an "error" reply with status 0 and a non-empty message.
    const QJsonObject error = demo->take(QStringLiteral("error"));
    QCOMPARE(statusOf(error), 0);
    QVERIFY(!responseOf(error).value(QStringLiteral("message")).toString().isEmpty());

    const QList<LiveMessage> journal = m_backend->liveJournal(QStringLiteral("101"));
    // The journal holds exactly two entries: the received text as it came with a refusal reason
    // recorded, then the sent "error".
    QCOMPARE(journal.size(), 2);
    QCOMPARE(journal.first().text, text);
    QVERIFY(!journal.first().refusal.isEmpty());
    QCOMPARE(journal.last().key(), QStringLiteral("error"));

    // Nothing happened on anyone's behalf.
    const ConnectionBook &book = m_backend->state().connections();
    // The seeded request is still the only one, no connection was made, and no position or journal
    // entry exists for 101, 102 or 201.
    QCOMPARE(book.requests().size(), 1);
    QVERIFY(book.connections().isEmpty());
    QVERIFY(!m_backend->state().position(QStringLiteral("101")));
    QVERIFY(!m_backend->state().position(QStringLiteral("102")));
    QVERIFY(m_backend->liveJournal(QStringLiteral("102")).isEmpty());
    QVERIFY(m_backend->liveJournal(QStringLiteral("201")).isEmpty());
}

void TestLiveChannel::anOversizedMessageClosesTheChannelUnread()
{
    auto demo = connectAs(QStringLiteral("101"));
    QVERIFY(demo);
    // About 1 MiB of padding pushes an otherwise valid position message past the size the channel
    // will read.
    const QString position = QString::fromUtf8(QJsonDocument(QJsonObject{
        {QStringLiteral("case_value"), QStringLiteral("2")}, {QStringLiteral("customer_id"), 101},
        {QStringLiteral("lat"), kDemoLat}, {QStringLiteral("lng"), kDemoLng},
        {QStringLiteral("padding"), QString(1024 * 1024, QLatin1Char('x'))}}).toJson(QJsonDocument::Compact));
    demo->sendText(position);
    QVERIFY(demo->waitForClosed());
    // The close code is TooMuchData. With no journal entry and no stored position, the message was
    // never handled.
    QCOMPARE(demo->socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    QVERIFY(m_backend->liveJournal(QStringLiteral("101")).isEmpty());
    QVERIFY(!m_backend->state().position(QStringLiteral("101")));
}

void TestLiveChannel::connectionsPastTheBoundAreClosedAtOnce()
{
    // Two open channels in all, whoever holds them.
    m_backend->liveChannel().setMaxConnections(2);
    auto first = connectAs(QStringLiteral("101"));
    auto second = connectAs(QStringLiteral("102"));
    QVERIFY(first && second);
    // 101 already holds one channel, so this refusal comes from the total bound. The GoingAway
    // code marks a refusal at open, unlike the Normal close of a customer's own oldest channel in
    // the next test.
    LiveClient third(m_backend->webSocketUrl(), m_backend->issueTokens(QStringLiteral("101")).accessToken.toUtf8());
    QVERIFY(third.waitForClosed());
    QCOMPARE(third.socket().closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    // The refused third channel leaves the first one working.
    QVERIFY(first->roundTrip(101));

    // A place that is given up is taken again.
    second.reset();
    // Retried for up to 10 s until the place is free again; each try opens and drops a fresh
    // client.
    QVERIFY(QTest::qWaitFor([this] {
        auto again = connectAs(QStringLiteral("102"));
        return again && again->roundTrip(102);
    }, 10000));
}

void TestLiveChannel::oneCustomersChannelsLeaveAnothersHeld()
{
    // Places for all of Demo's own channels and one more.
    constexpr int kOwn = LiveChannel::kChannelsPerCustomer;
    m_backend->liveChannel().setMaxConnections(kOwn + 1);
    // One token opens every channel here, so a single token can back several channels.
    const QByteArray demoToken = m_backend->issueTokens(QStringLiteral("101")).accessToken.toUtf8();
    std::vector<std::unique_ptr<LiveClient>> demo;
    // kOwn + 2 channels are opened: one more than the total bound and two more than the
    // per-customer count. Each of the last two pushes out Demo's oldest channel, so he never holds
    // more than kOwn and one place stays free.
    for (int i = 0; i < kOwn + 2; ++i) {
        demo.push_back(std::make_unique<LiveClient>(m_backend->webSocketUrl(), demoToken));
        QVERIFY(demo.back()->waitForOpen());
        // Demo is seen in Paris from his first channel on.
        if (i == 0)
            demo.back()->nearby(101, kParisLat, kParisLng);
        // A failure names the channel's index.
        QVERIFY2(demo.back()->roundTrip(101), qPrintable(QString::number(i)));
    }
    // His oldest channels made room for his newest.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(demo.at(i)->waitForClosed());
        // The oldest channels end with a Normal close, not GoingAway: the backend closed them to
        // make room, not to refuse them.
        QCOMPARE(demo.at(i)->socket().closeCode(), QWebSocketProtocol::CloseCodeNormal);
    }

    // Asha takes the one place left free by Demo's cap.
    auto asha = connectAs(QStringLiteral("102"));
    QVERIFY(asha);
    QVERIFY(asha->roundTrip(QStringLiteral("102")));
    // Demo still has channels, so he can still be found.
    const QJsonArray rows = asha->nearby(QStringLiteral("102"), kParisLat, kParisLng)
                                .value(QStringLiteral("customer_info")).toArray();
    QVERIFY(idsOf(rows).contains(QStringLiteral("101")));

    // Asha gets her pushes, and every channel Demo holds gets the answer.
    demo.back()->send(shareMessage(101, QStringLiteral("102"), QStringLiteral("1")));
    const QString requestId =
        BackendState::idText(dataOf(asha->take(QStringLiteral("new_request"))).value(QStringLiteral("request_id")));
    QVERIFY(!requestId.isEmpty());
    asha->send(answerMessage(QStringLiteral("5"), QStringLiteral("102"), requestId));
    QCOMPARE(statusOf(asha->take(QStringLiteral("accept_request"))), 1);
    // Every one of Demo's open channels, indexes 2 through kOwn + 1, gets "request_accepted", not
    // only the channel that sent the share.
    for (int i = 2; i < kOwn + 2; ++i)
        QCOMPARE(statusOf(demo.at(i)->take(QStringLiteral("request_accepted"))), 1);

    // Once his last channel is gone, he is not found any more.
    demo.clear();
    QVERIFY(QTest::qWaitFor([&] {
        const QJsonArray now = asha->nearby(QStringLiteral("102"), kParisLat, kParisLng)
                                   .value(QStringLiteral("customer_info")).toArray();
        return !idsOf(now).contains(QStringLiteral("101"));
    }));
}

void TestLiveChannel::halfBegunUpgradesLeaveTheHttpFrontAnswered()
{
    // The program itself under a small open-files limit, so that its descriptors can run out:
    // 14 of them are its own at rest, and the channel's share is 32.
    constexpr rlim_t kFiles = 192;
    constexpr int kFlood = 200;
    QProcess process;
    // The backend program is launched under the open-files limit given here and returns its HTTP
    // and live addresses.
    const backendprocess::Addresses program = backendprocess::startWithAddresses(process, kFiles);
    // On a failed start the helper has already failed the test, so the test just stops here.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(program.live.port() > 0);
    const QJsonObject demo = signIn(program.base, kDemoLogin);
    const QByteArray token = demo.value(QStringLiteral("auth_key")).toString().toUtf8();
    QVERIFY(!token.isEmpty());

    // More half-begun upgrades than the program has descriptors.
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < kFlood; ++i) {
        flood.push_back(std::make_unique<RawClient>(quint16(program.live.port())));
        QVERIFY(flood.back()->isOpen());
        // The request stops before the blank line that ends the headers. Each upgrade therefore
        // stays half begun and holds one of the program's descriptors.
        flood.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n");
        flood.back()->pump();
    }

    QNetworkAccessManager manager;
    // A plain HTTP request must still be answered with 200 within 8 s while the flood is held
    // open.
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(program.base.toString() + QStringLiteral("/quorvantel/api/getCountries"))));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 8000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();

    // The upgrades run out of time and give their places back.
    QVERIFY(QTest::qWaitFor([&] {
        // Each try opens a fresh client with the signed-in token. The 30 s leave room for the
        // half-begun upgrades to time out and free their descriptors.
        LiveClient client(program.live, token);
        return client.waitForOpen() && client.roundTrip(demo.value(QStringLiteral("customer_id")));
    }, 30000));

    // terminate() asks the program to stop; on Unix it sends SIGTERM.
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

void TestLiveChannel::shareReachesRecipientAndAnswerReachesRequester_data()
{
    QTest::addColumn<QString>("caseValue");
    QTest::addColumn<QString>("recipientKey");
    QTest::addColumn<QString>("requesterKey");
    QTest::addColumn<bool>("connected");  // Demo's card reaches Asha
    QTest::addColumn<bool>("sentBack");   // Asha's card reaches Demo

    // Each row gives the answer's case, the reply key the recipient gets, the push key the
    // requester gets and which cards end up shared. Rejecting uses "reject_request" for both
    // sides.
    QTest::newRow("accept") << "5" << "accept_request" << "request_accepted" << true << false;
    QTest::newRow("reject") << "6" << "reject_request" << "reject_request" << false << false;
    QTest::newRow("accept and send back")
        << "7" << "accept_send_request" << "request_accepted_send" << true << true;
}

void TestLiveChannel::shareReachesRecipientAndAnswerReachesRequester()
{
    QFETCH(QString, caseValue);
    QFETCH(QString, recipientKey);
    QFETCH(QString, requesterKey);
    QFETCH(bool, connected);
    QFETCH(bool, sentBack);

    auto demo = connectAs(QStringLiteral("101"));
    auto asha = connectAs(QStringLiteral("102"));
    QVERIFY(demo && asha);

    // Demo shares the business card with Asha.
    demo->send(shareMessage(101, QStringLiteral("102"), QStringLiteral("2")));
    const QJsonObject incoming = asha->take(QStringLiteral("new_request"));
    QCOMPARE(statusOf(incoming), 1);
    const QJsonObject row = dataOf(incoming);
    QCOMPARE(BackendState::idText(row.value(QStringLiteral("id"))), QStringLiteral("101"));
    QCOMPARE(row.value(QStringLiteral("full_name")).toString(), QStringLiteral("Demo User"));
    QCOMPARE(row.value(QStringLiteral("connection_type")).toString(), QStringLiteral("2"));
    QCOMPARE(row.value(QStringLiteral("business_email")).toString(),
             QStringLiteral("demo.user@work.quorvantel.test"));
    QVERIFY(!row.contains(QStringLiteral("email"))); // the friendly card was not shared
    // The overlay loads the photo as it comes: a full URL the backend serves.
    QCOMPARE(row.value(QStringLiteral("personal_image")).toString(),
             m_backend->baseUrl().toString() + QStringLiteral("/quorvantel/profile/demo-personal.jpg"));
    const QString requestId = BackendState::idText(row.value(QStringLiteral("request_id")));
    QVERIFY(!requestId.isEmpty());

    // The sharer's own answer comes under "connection_request" with status 1 and a message.
    const QJsonObject sent = demo->take(QStringLiteral("connection_request"));
    QCOMPARE(statusOf(sent), 1);
    QVERIFY(!responseOf(sent).value(QStringLiteral("message")).toString().isEmpty());
    const ConnectionBook &book = m_backend->state().connections();
    QCOMPARE(book.requests().size(), 1);
    // The stored request keeps the card type as a number, 2.
    QCOMPARE(book.requests().first().connectionType, 2);

    // Both see the request waiting in the nearby list (away from the simulated people).
    demo->nearby(101, kParisLat, kParisLng);
    const QJsonArray ashaRows = asha->nearby(QStringLiteral("102"), kParisLat, kParisLng)
                                    .value(QStringLiteral("customer_info")).toArray();
    QCOMPARE(rowWithId(ashaRows, QStringLiteral("101")).value(QStringLiteral("request_pending")).toInt(), 1);

    // Asha answers with the id as the overlay sends it, as text.
    asha->send(answerMessage(caseValue, QStringLiteral("102"), requestId));
    const QJsonObject toRecipient = asha->take(recipientKey);
    QCOMPARE(statusOf(toRecipient), 1);
    QVERIFY(!responseOf(toRecipient).value(QStringLiteral("message")).toString().isEmpty());
    const QJsonObject toRequester = demo->take(requesterKey);
    QCOMPARE(statusOf(toRequester), 1);
    QVERIFY(!responseOf(toRequester).value(QStringLiteral("message")).toString().isEmpty());

    // Any answer, even a rejection, removes the request.
    QVERIFY(book.requests().isEmpty());
    // sharedType(from, to) gives the card type one customer has shared with the other, or 0. A
    // rejection leaves both directions at 0.
    QCOMPARE(book.sharedType(QStringLiteral("101"), QStringLiteral("102")), connected ? 2 : 0);
    // Asha's default card is the friendly one: that is what she sends back.
    QCOMPARE(book.sharedType(QStringLiteral("102"), QStringLiteral("101")), sentBack ? 1 : 0);
    if (sentBack) {
        const QJsonObject card = dataOf(toRequester);
        QCOMPARE(BackendState::idText(card.value(QStringLiteral("id"))), QStringLiteral("102"));
        QCOMPARE(card.value(QStringLiteral("connection_type")).toString(), QStringLiteral("1"));
        QCOMPARE(card.value(QStringLiteral("full_name")).toString(), QStringLiteral("Asha Rao"));
        QCOMPARE(card.value(QStringLiteral("email")).toString(), QStringLiteral("asha.rao@quorvantel.test"));
        QCOMPARE(card.value(QStringLiteral("mobile")).toString(), QStringLiteral("7400900123"));
        QVERIFY(!card.contains(QStringLiteral("business_email")));
    }

    // In Demo's row for Asha, "connection_type" is the card Demo shared with her, while
    // "share_type" and "is_shared" reflect the card she sent back to him.
    const QJsonArray demoRows = demo->nearby(101, kParisLat, kParisLng)
                                    .value(QStringLiteral("customer_info")).toArray();
    const QJsonObject ashaRow = rowWithId(demoRows, QStringLiteral("102"));
    QCOMPARE(ashaRow.value(QStringLiteral("request_pending")).toInt(), 0);
    QCOMPARE(ashaRow.value(QStringLiteral("connection_type")).toInt(), connected ? 2 : 0);
    QCOMPARE(ashaRow.value(QStringLiteral("share_type")).toInt(), sentBack ? 1 : 0);
    QCOMPARE(ashaRow.value(QStringLiteral("is_shared")).toInt(), sentBack ? 1 : 0);

    // An answered request cannot be answered again.
    asha->send(answerMessage(caseValue, QStringLiteral("102"), requestId));
    // A repeated answer gets status 0 under the same reply key.
    QCOMPARE(statusOf(asha->take(recipientKey)), 0);
    // The round trip makes sure the backend has handled the repeated answer before Demo's channel
    // is checked for a second push.
    QVERIFY(asha->roundTrip(QStringLiteral("102")));
    QVERIFY(!demo->hasReceived(requesterKey));
}

void TestLiveChannel::shareRefusals_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("type");

    QTest::newRow("to oneself") << "101" << "1";
    QTest::newRow("to no one") << "999" << "1";
    // An empty recipient id is sent as text.
    QTest::newRow("no recipient") << "" << "1";
    QTest::newRow("card type 0") << "102" << "0";
    QTest::newRow("card type 4") << "102" << "4";
    QTest::newRow("card type not a number") << "102" << "both";
    // The last two rows hit the request and the share seeded below: 202 already has a request
    // waiting from 101, and 201 already holds 101's card.
    QTest::newRow("while a request waits") << "202" << "1";
    QTest::newRow("card already shared") << "201" << "1";
}

void TestLiveChannel::shareRefusals()
{
    QFETCH(QString, to);
    QFETCH(QString, type);

    ConnectionBook &book = m_backend->state().connections();
    // A pending request to 202 and a share of both cards to 201, made directly in the book before
    // Demo connects.
    book.addRequest(QStringLiteral("101"), QStringLiteral("202"), 2);
    book.share(QStringLiteral("101"), QStringLiteral("201"), 3);

    auto demo = connectAs(QStringLiteral("101"));
    QVERIFY(demo);
    demo->send(shareMessage(101, to, type));
    const QJsonObject answer = demo->take(QStringLiteral("connection_request"));
    QCOMPARE(statusOf(answer), 0);
    QVERIFY(!responseOf(answer).value(QStringLiteral("message")).toString().isEmpty());

    // The seeded request is still the only one.
    QCOMPARE(book.requests().size(), 1);
    // No customer's journal holds a "new_request", so no refused share was pushed to anyone.
    for (const LiveMessage &message : m_backend->liveJournal())
        QVERIFY(message.key() != QLatin1String("new_request"));
}

void TestLiveChannel::onlyTheRecipientAnswersARequest_data()
{
    QTest::addColumn<QString>("caseValue");
    QTest::addColumn<QString>("answeredBy");
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QString>("replyKey");

    // Request 1 goes from Demo to Asha.
    QTest::newRow("accept by the requester") << "5" << "101" << "1" << "accept_request";
    QTest::newRow("reject by a third") << "6" << "103" << "1" << "reject_request";
    QTest::newRow("send back by a third") << "7" << "103" << "1" << "accept_send_request";
    // Request 2 does not exist; only request 1 is created below.
    QTest::newRow("unknown request") << "5" << "102" << "2" << "accept_request";
    // The id goes as the literal text "(null)", which matches no request.
    QTest::newRow("missing request id") << "7" << "102" << "(null)" << "accept_send_request";
}

void TestLiveChannel::onlyTheRecipientAnswersARequest()
{
    QFETCH(QString, caseValue);
    QFETCH(QString, answeredBy);
    QFETCH(QString, requestId);
    QFETCH(QString, replyKey);

    ConnectionBook &book = m_backend->state().connections();
    // The seeded request must get id 1, the id the data rows name.
    QCOMPARE(book.addRequest(QStringLiteral("101"), QStringLiteral("102"), 1).id, qint64(1));

    auto client = connectAs(answeredBy);
    QVERIFY(client);
    client->send(answerMessage(caseValue, answeredBy, requestId));
    // Each wrong answer gets status 0 under the answer's own reply key.
    QCOMPARE(statusOf(client->take(replyKey)), 0);

    QCOMPARE(book.requests().size(), 1);
    QVERIFY(book.connections().isEmpty());
    // The other party of the request has nothing journaled: 102 when the requester itself answers,
    // 101 otherwise.
    QVERIFY(m_backend->liveJournal(answeredBy == QLatin1String("101") ? QStringLiteral("102")
                                                                      : QStringLiteral("101"))
                .isEmpty());
}

void TestLiveChannel::cardDataHoldsTheSharedCardsOnly_data()
{
    QTest::addColumn<int>("cardType");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QStringList friendly = {"nick_name", "email", "dial_code", "mobile"};
    const QStringList business = {"professional_name", "designation", "company_name", "business_email",
                                  "business_dial_code", "business_mobile", "business_image"};
    QTest::newRow("friendly") << 1 << friendly << business;
    QTest::newRow("business") << 2 << business << friendly;
    // Type 3 carries both cards' fields.
    QTest::newRow("both") << 3 << friendly + business << QStringList();
}

void TestLiveChannel::cardDataHoldsTheSharedCardsOnly()
{
    QFETCH(int, cardType);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    const Account *demo = m_backend->state().accountById(QStringLiteral("101"));
    QVERIFY(demo);
    const QString base = QStringLiteral("http://127.0.0.1:1/quorvantel/");
    // The base ends with a slash, and image paths are appended to it straight after.
    const QJsonObject data = LiveRows::cardData(*demo, cardType, base);

    // "connection_type" is the card type as text, not as a number.
    QCOMPARE(data.value(QStringLiteral("connection_type")).toString(), QString::number(cardType));
    QCOMPARE(data.value(QStringLiteral("full_name")).toString(), QStringLiteral("Demo User"));
    QCOMPARE(data.value(QStringLiteral("personal_image")).toString(), base + QStringLiteral("profile/demo-personal.jpg"));
    for (const QString &key : present)
        QVERIFY2(data.contains(key), qPrintable(key));
    for (const QString &key : absent)
        QVERIFY2(!data.contains(key), qPrintable(key));
    // Bit 2 selects the business card, so types 2 and 3 both carry "business_image" as a URL under
    // the base.
    if (cardType & 2)
        QCOMPARE(data.value(QStringLiteral("business_image")).toString(),
                 base + QStringLiteral("business/demo-business.jpg"));

    // Photo values: paths go under the base; full URLs and "" stay as they are.
    QCOMPARE(LiveRows::imageUrl(QStringLiteral("https://cdn.example.test/a.jpg"), base),
             QStringLiteral("https://cdn.example.test/a.jpg"));
    // A null QString and a JSON null both give an empty string.
    QCOMPARE(LiveRows::imageUrl(QString(), base), QString());
    QCOMPARE(LiveRows::imageUrl(QJsonValue(QJsonValue::Null), base), QString());
}

void TestLiveChannel::simulatedPeopleAnswerShares_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("requesterKey"); // empty: no answer
    QTest::addColumn<int>("sentBack");         // the card type the person sends back

    // In the fixture, 201 accepts, 202 accepts and sends back its business card (type 2), and 204
    // ignores shares.
    QTest::newRow("accept") << "201" << "request_accepted" << 0;
    QTest::newRow("accept and send") << "202" << "request_accepted_send" << 2;
    QTest::newRow("ignore") << "204" << QString() << 0;
}

void TestLiveChannel::simulatedPeopleAnswerShares()
{
    QFETCH(QString, person);
    QFETCH(QString, requesterKey);
    QFETCH(int, sentBack);

    auto demo = connectAs(QStringLiteral("101"));
    QVERIFY(demo);
    // Demo shares his friendly card with the simulated person.
    demo->send(shareMessage(101, person, QStringLiteral("1")));
    // The sharer gets status 1 whether or not the person will ever answer.
    QCOMPARE(statusOf(demo->take(QStringLiteral("connection_request"))), 1);

    const ConnectionBook &book = m_backend->state().connections();
    if (requesterKey.isEmpty()) {
        // For the ignoring person the round trip gives any answer time to arrive; afterwards the
        // request must still wait unanswered.
        QVERIFY(demo->roundTrip(101));
        QCOMPARE(book.requests().size(), 1);
        QVERIFY(book.connections().isEmpty());
        QVERIFY(!demo->hasReceived(QStringLiteral("request_accepted")));
        QVERIFY(!demo->hasReceived(QStringLiteral("request_accepted_send")));
        return;
    }

    const QJsonObject answer = demo->take(requesterKey);
    QCOMPARE(statusOf(answer), 1);
    QVERIFY(book.requests().isEmpty());
    // Demo's friendly card, type 1, is now held by the person.
    QCOMPARE(book.sharedType(QStringLiteral("101"), person), 1);
    QCOMPARE(book.sharedType(person, QStringLiteral("101")), sentBack);
    if (sentBack) {
        // Tomás's default card is the business card: the contact the app saves from it.
        const QJsonObject card = dataOf(answer);
        QCOMPARE(card.value(QStringLiteral("connection_type")).toString(), QStringLiteral("2"));
        QCOMPARE(card.value(QStringLiteral("full_name")).toString(), QStringLiteral("Tom\u00e1s Rivera"));
        QCOMPARE(card.value(QStringLiteral("professional_name")).toString(), QStringLiteral("Tom\u00e1s Rivera"));
        QCOMPARE(card.value(QStringLiteral("business_email")).toString(), QStringLiteral("tomas@northbank-trading.test"));
        QCOMPARE(card.value(QStringLiteral("business_mobile")).toString(), QStringLiteral("7700900203"));
        QVERIFY(!card.contains(QStringLiteral("email")));
    }

    // The person's part is journaled as its own, with nothing sent over a socket.
    const QList<LiveMessage> personJournal = m_backend->liveJournal(person);
    QVERIFY(!personJournal.isEmpty());
    // The person's journal begins with the "new_request" push it was sent.
    QCOMPARE(personJournal.first().direction, LiveMessage::Direction::Sent);
    QCOMPARE(personJournal.first().key(), QStringLiteral("new_request"));
    bool answered = false;
    for (const LiveMessage &message : personJournal) {
        // Every entry of the person's journal is marked simulated.
        QVERIFY(message.simulated);
        // The answer journaled for the person has case "7" when it sends a card back and "5" when
        // it only accepts.
        answered = answered || message.caseValue() == (sentBack ? QLatin1String("7") : QLatin1String("5"));
    }
    QVERIFY(answered);
}

void TestLiveChannel::simulatedPersonSharesOnSightOnce()
{
    auto demo = connectAs(QStringLiteral("101"));
    QVERIFY(demo);

    // Asha, far away, is never seen by Priya.
    auto asha = connectAs(QStringLiteral("102"));
    QVERIFY(asha);
    // Asha reports from Paris, far beyond the radius of the person who shares on sight.
    asha->nearby(QStringLiteral("102"), kParisLat, kParisLng);

    // Priya shares her friendly card with Demo the first time he is reported near her.
    demo->nearby(101, kDemoLat, kDemoLng);
    // Demo's position report alone triggers the push.
    const QJsonObject incoming = demo->take(QStringLiteral("new_request"));
    const QJsonObject row = dataOf(incoming);
    QCOMPARE(BackendState::idText(row.value(QStringLiteral("id"))), QStringLiteral("203"));
    QCOMPARE(row.value(QStringLiteral("connection_type")).toString(), QStringLiteral("1"));
    QCOMPARE(row.value(QStringLiteral("email")).toString(), QStringLiteral("priya.natarajan@quorvantel.test"));
    const QString requestId = BackendState::idText(row.value(QStringLiteral("request_id")));

    // The waiting request shows as "request_pending" 1 on a case "3" listing.
    const QJsonArray rows = demo->nearby(101, kDemoLat, kDemoLng, "3").value(QStringLiteral("customer_info")).toArray();
    QCOMPARE(rowWithId(rows, QStringLiteral("203")).value(QStringLiteral("request_pending")).toInt(), 1);
    // The second report, and a round trip, bring no further "new_request": the person shares only
    // once.
    QVERIFY(demo->roundTrip(101));
    QVERIFY(!demo->hasReceived(QStringLiteral("new_request"))); // once only
    QVERIFY(!asha->hasReceived(QStringLiteral("new_request")));

    // Demo accepts: her card is his to open.
    demo->send(answerMessage(QStringLiteral("5"), 101, requestId));
    QCOMPARE(statusOf(demo->take(QStringLiteral("accept_request"))), 1);
    const QJsonObject priya = rowWithId(
        demo->nearby(101, kDemoLat, kDemoLng).value(QStringLiteral("customer_info")).toArray(),
        QStringLiteral("203"));
    // After Demo accepts, her friendly card counts as shared with him, and the request no longer
    // waits.
    QCOMPARE(priya.value(QStringLiteral("share_type")).toInt(), 1);
    QCOMPARE(priya.value(QStringLiteral("is_shared")).toInt(), 1);
    QCOMPARE(priya.value(QStringLiteral("request_pending")).toInt(), 0);
    // Even a later report after the accept brings no new share.
    QVERIFY(demo->roundTrip(101));
    QVERIFY(!demo->hasReceived(QStringLiteral("new_request")));
}

void TestLiveChannel::simulatedPeopleOfTheFixture()
{
    BackendState &state = m_backend->state();
    // The ids of the fixture's simulated people.
    const QStringList people = state.simulatedPeople();
    QVERIFY(people.contains(QStringLiteral("201")));
    ImageFolder images;
    images.setRoot(LocalBackend::defaultImagesDir());
    // The same demo point as kDemoLat and kDemoLng, as numbers.
    const GeoPoint demoPoint{51.5007, -0.1246};
    for (const QString &id : people) {
        const Account *person = state.accountById(id);
        // Every simulated person stands within 5 km of the demo point.
        QVERIFY(person->simulation->position.distanceTo(demoPoint) < 5000);
        QVERIFY2(!person->personalProfile().value(QStringLiteral("full_name")).toString().isEmpty(), qPrintable(id));
        for (const char *key : {"personal_image", "business_image"}) {
            const QString path = person->record.value(QLatin1String(key)).toString();
            // Each image path is either empty or found in the default images folder.
            QVERIFY2(path.isEmpty() || !images.resolve(path).isEmpty(), qPrintable(id + QLatin1Char(' ') + path));
        }
    }
    // 0.0011° of latitude is about 0.0011 × 111.2 km ≈ 122.3 m, which qRound makes 122, so
    // distanceTo works in metres.
    QCOMPARE(qRound(GeoPoint{51.5018, -0.1246}.distanceTo(demoPoint)), 122);
}

void TestLiveChannel::badSimulationKeepsState_data()
{
    QTest::addColumn<QJsonObject>("simulation");

    // Each row is one simulation block that loading must refuse: an unknown behaviour, no
    // position, a latitude past 90°, share on sight with no card type, or two behaviours at once.
    QTest::newRow("unknown behaviour")
        << QJsonObject{{"lat", 51.5}, {"lng", -0.12}, {"behaviour", "wave"}};
    QTest::newRow("no position") << QJsonObject{{"behaviour", "accept"}};
    QTest::newRow("latitude out of range")
        << QJsonObject{{"lat", 95.0}, {"lng", -0.12}, {"behaviour", "accept"}};
    QTest::newRow("share on sight without a card type")
        << QJsonObject{{"lat", 51.5}, {"lng", -0.12}, {"behaviour", "share_on_sight"}};
    QTest::newRow("two answers")
        << QJsonObject{{"lat", 51.5}, {"lng", -0.12}, {"behaviour", QJsonArray{"accept", "accept_and_send"}}};
}

void TestLiveChannel::badSimulationKeepsState()
{
    QFETCH(QJsonObject, simulation);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One account, customer 7, whose only content is the simulation block under test.
    const QJsonObject account{{"customer_id", 7}, {"simulation", simulation}};
    QFile file(dir.filePath(QStringLiteral("f.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"accounts", QJsonArray{account}}}).toJson());
    file.close();

    // Loading fails, and the error names simulated person 7.
    QVERIFY(!m_backend->loadFixture(file.fileName()));
    QVERIFY(m_backend->errorString().contains(QLatin1String("simulated person 7")));
    // Account 7 is not added, and the earlier fixture stays in place, down to 201's simulation.
    QVERIFY(!m_backend->state().accountById(QStringLiteral("7")));
    QVERIFY(m_backend->state().accountById(QStringLiteral("201"))->simulation);
}

void TestLiveChannel::executableServesTheLiveChannel()
{
    QProcess process;
    // Started with the helper's default files limit.
    const auto [base, live] = backendprocess::startWithAddresses(process);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(base.isValid() && base.port() > 0, qPrintable(base.toString()));
    // The live address uses the plain "ws" scheme on a port apart from HTTP.
    QCOMPARE(live.scheme(), QStringLiteral("ws"));
    QVERIFY2(live.port() > 0 && live.port() != base.port(), qPrintable(live.toString()));

    // Sign in over HTTP, then open the channel with the access token, as the app does.
    const QJsonObject data = signIn(base, kDemoLogin);
    const QByteArray token = data.value(QStringLiteral("auth_key")).toString().toUtf8();
    QVERIFY(!token.isEmpty());

    LiveClient client(live, token);
    QVERIFY(client.waitForOpen());
    QVERIFY(client.roundTrip(data.value(QStringLiteral("customer_id"))));

    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    // The program must exit with code 0 after the terminate request.
    QCOMPARE(process.exitCode(), 0);
}

// QTEST_GUILESS_MAIN gives the tests a QCoreApplication, so sockets and timers run without a GUI.
QTEST_GUILESS_MAIN(TestLiveChannel)
#include "tst_livechannel.moc"
