// Sharing the own cards with ticked people against the local backend's simulated people: the
// direct share of a default card, the chooser for "both", the order and card type of the
// messages, and a confirmation that counts only the shares the backend accepted.
#include "home/HomeTestKit.h"
#include "platform/ui/Toast.h"

#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace platform;
using namespace homekit;

namespace {

// The shares the app sent, as (recipient, card type), in order.
QStringList sharesSent(LocalBackend &backend)
{
    QStringList shares;
    for (const LiveMessage &message : backend.liveJournal("101"))
        if (message.direction == LiveMessage::Direction::Received && message.caseValue() == "4")
            shares << describe(message.message.value("to_customer_id")) + ":"
                          + describe(message.message.value("connection_type"));
    return shares;
}

int rowOf(HomeVC *home, const QString &id)
{
    return int(idsOf(home->array_total_list).indexOf(id));
}

const QString kNotShared = QStringLiteral("Your card was not shared: you are not connected. Please try again.");

// A live channel that takes every message and answers none: the test plays the backend's answers.
class SilentChannel : public QObject
{
public:
    SilentChannel() : m_server(QStringLiteral("silent"), QWebSocketServer::NonSecureMode)
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket *socket = m_server.nextPendingConnection();
            socket->setParent(this);
            connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
                if (message.value("case_value").toString() == "4")
                    m_shares << describe(message.value("to_customer_id"));
            });
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    // The recipients of the shares received, in order.
    QStringList shares() const { return m_shares; }

private:
    QWebSocketServer m_server;
    QStringList m_shares;
};

void postShareAnswer(const QString &recipientId)
{
    postMessage("connection_request", QJsonObject{{"status", 1}, {"message", "Request sent successfully"},
                                                  {"data", QJsonObject{{"to_customer_id", recipientId.toInt()}}}});
}

} // namespace

class HomeSharingTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LocalBackend> m_backend;
    HomeVC *m_home = nullptr;

    // Discoverable with the demo user's default card set to `defaultProfile`, the simulated
    // people listed.
    void goLive(int defaultProfile)
    {
        m_backend->state().accountById("101")->record.insert("default_profile", defaultProfile);
        m_home = launchHome(*m_backend, "101");
        QVERIFY(m_home);
        AppDelegate::shared()->str_latitude = kDemoLat;
        AppDelegate::shared()->str_longitude = kDemoLng;
        m_backend->clearLiveJournal();
        flipSwitch(m_home);
        QTRY_COMPARE(m_home->array_total_list.size(), 6);
        QCOMPARE(m_home->default_profile_id, defaultProfile);
    }

    void tick(const QStringList &ids)
    {
        for (const QString &id : ids) {
            const int row = rowOf(m_home, id);
            QVERIFY(row >= 0);
            tickRow(m_home, row);
        }
        QCOMPARE(idsOf(m_home->array_update_list), ids);
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        m_backend->setSimulationDelay(0);
    }
    void init() { Toast::clearRecent(); }
    void cleanup()
    {
        AppDelegate::shared()->stopSocket();
        harness::terminate();
        // The next test starts with no connections between the demo people.
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
    }

    void aDefaultCardIsSentWithoutTheChooser_data()
    {
        QTest::addColumn<int>("defaultProfile");
        QTest::addColumn<QString>("cardType");
        QTest::newRow("friendly") << 1 << "1";
        QTest::newRow("business") << 2 << "2";
        QTest::newRow("none set shares the business card") << 0 << "2";
    }

    void aDefaultCardIsSentWithoutTheChooser()
    {
        QFETCH(int, defaultProfile);
        QFETCH(QString, cardType);
        goLive(defaultProfile);
        tick({"204", "201", "202"});
        QTest::mouseClick(m_home->btn_share_now, Qt::LeftButton);
        QVERIFY(!shown(m_home->view_share_popup_1));

        QTRY_COMPARE(sharesSent(*m_backend).size(), 3);
        QCOMPARE(sharesSent(*m_backend), QStringList({"204:" + cardType, "201:" + cardType, "202:" + cardType}));
        QTRY_COMPARE(m_home->lbl_popup_share_message_2->text(), QString("Card shared successfully with 3 members"));
        QTRY_VERIFY(shown(m_home->view_share_popup_2)); // shown once the answers are in
        QVERIFY(m_home->array_update_list.isEmpty());
        QVERIFY(!shown(m_home->btn_share_now));
        harness::saveScreenshot("home-share-confirmation");
        QTest::mouseClick(m_home->view()->findChild<QPushButton *>("btn_ok_popup"), Qt::LeftButton);
        QVERIFY(!shown(m_home->view_popup_hide));
    }

    void bothOpensTheChooser()
    {
        goLive(3);
        tick({"202", "201"});
        QTest::mouseClick(m_home->btn_share_now, Qt::LeftButton);
        QVERIFY(shown(m_home->view_share_popup_1));
        QCOMPARE(m_home->lbl_popup_title->text(), QString("Please select card to share"));
        QCOMPARE(m_home->lbl_popup_share_message_1->text(), QString("Share With ( 2 members )"));
        harness::saveScreenshot("home-share-chooser");

        // The business card tapped twice is not chosen.
        QTest::mouseClick(m_home->btn_business, Qt::LeftButton);
        QVERIFY(shown(m_home->img_business_tick));
        QTest::mouseClick(m_home->btn_business, Qt::LeftButton);
        QTest::mouseClick(m_home->btn_share, Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), QString("Please select card type to share"));
        QVERIFY(sharesSent(*m_backend).isEmpty());

        QTest::mouseClick(m_home->btn_business, Qt::LeftButton);
        QTest::mouseClick(m_home->btn_friendly, Qt::LeftButton);
        QTest::mouseClick(m_home->btn_share, Qt::LeftButton);
        QTRY_COMPARE(sharesSent(*m_backend), QStringList({"202:3", "201:3"}));
        QTRY_COMPARE(m_home->lbl_popup_share_message_2->text(), QString("Card shared successfully with 2 members"));
        QTRY_VERIFY(shown(m_home->view_share_popup_2)); // shown once the answers are in
    }

    // One recipient accepted, one refused: the confirmation counts one and the refusal is shown.
    void aRefusedShareIsNotCountedAsShared_data()
    {
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("confirmation"); // "" : no confirmation stays up
        QTest::newRow("one of two refused") << QStringList{"204"} << "Card shared successfully with 1 members";
        QTest::newRow("both refused") << QStringList{"201", "204"} << "";
    }

    void aRefusedShareIsNotCountedAsShared()
    {
        QFETCH(QStringList, refused);
        QFETCH(QString, confirmation);
        goLive(1);
        tick({"201", "204"});
        // A request to the person is still waiting: the backend refuses another one.
        for (const QString &id : refused)
            m_backend->state().connections().addRequest("101", id, 2);
        QTest::mouseClick(m_home->btn_share_now, Qt::LeftButton);

        QTRY_COMPARE(Toast::recentTexts().filter("still waiting for an answer").size(), refused.size());
        if (refused.contains("204"))
            QVERIFY(Toast::recentTexts().contains("Your request to Jonas Berg is still waiting for an answer"));
        QTRY_COMPARE(shown(m_home->view_popup_hide), !confirmation.isEmpty());
        if (!confirmation.isEmpty()) {
            QTRY_VERIFY(shown(m_home->view_share_popup_2)); // shown once the answers are in
            QCOMPARE(m_home->lbl_popup_share_message_2->text(), confirmation);
        }
    }

    // With the switch off (no open channel) a share is refused, whether it goes out directly or
    // from the chooser; the chooser does not stay open waiting for an answer.
    void aShareWithoutAnOpenChannelIsRefused_data()
    {
        QTest::addColumn<int>("defaultProfile");
        QTest::newRow("direct") << 1;
        QTest::newRow("from the chooser") << 3;
    }

    void aShareWithoutAnOpenChannelIsRefused()
    {
        QFETCH(int, defaultProfile);
        goLive(defaultProfile);
        tick({"201"});
        if (defaultProfile == 3) {
            QTest::mouseClick(m_home->btn_share_now, Qt::LeftButton);
            QVERIFY(shown(m_home->view_share_popup_1));
            QTest::mouseClick(m_home->btn_friendly, Qt::LeftButton);
        }
        flipSwitch(m_home);
        QTRY_VERIFY(!AppDelegate::shared()->isSocketConnected);
        QTest::mouseClick(defaultProfile == 3 ? m_home->btn_share : m_home->btn_share_now, Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), kNotShared);
        QVERIFY(!shown(m_home->view_popup_hide));
        QVERIFY(sharesSent(*m_backend).isEmpty());

        // Nor does the chooser open for a share that cannot go out.
        Toast::clearRecent();
        m_home->default_profile_id = 3;
        m_home->ShareNowClicK();
        QTRY_COMPARE(Toast::lastText(), kNotShared);
        QVERIFY(!shown(m_home->view_popup_hide));
        QCOMPARE(idsOf(m_home->array_update_list), QStringList({"201"}));
    }

    // Answers count for the send they answer: Share waits for them, a missing one is named once
    // the wait is over, and a late answer never counts toward the next send.
    void shareAnswersAreMatchedToTheirOwnSend()
    {
        SilentChannel channel;
        QVERIFY(channel.listen());
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(channel.port()));
        m_home = launchHome(*m_backend, "101");
        QVERIFY(m_home);
        m_home->setShareAnswerTimeoutForTesting(0.5);
        flipSwitch(m_home);
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(m_backend->webSocketPort()));
        QTRY_VERIFY(AppDelegate::shared()->isSocketConnected);
        postNearby({person("1", "Ann"), person("2", "Bob"), person("3", "Cara")}, 1);

        tickRow(m_home, 0);
        tickRow(m_home, 1);
        QTest::mouseClick(m_home->btn_share_now, Qt::LeftButton);
        QTRY_COMPARE(channel.shares(), QStringList({"1", "2"}));
        QVERIFY(!m_home->btn_share_now->isEnabled());
        m_home->ShareNowClicK(); // a share while one waits sends nothing: the next share, to Cara,
        QCOMPARE(channel.shares().size(), 2); // is the next message on the channel (below)

        // Bob answers, Ann does not.
        postShareAnswer("2");
        QCOMPARE(m_home->lbl_popup_share_message_2->text(), QString("Card shared successfully with 1 members"));
        QVERIFY(!m_home->btn_share_now->isEnabled());
        QTRY_COMPARE(Toast::lastText(), QString("No answer from Ann. Please try again."));
        QVERIFY(m_home->btn_share_now->isEnabled());
        QTest::mouseClick(m_home->view()->findChild<QPushButton *>("btn_ok_popup"), Qt::LeftButton);

        // Ann's late answer arrives during the next send, to Cara: it changes nothing.
        tickRow(m_home, 2);
        QTest::mouseClick(m_home->btn_share_now, Qt::LeftButton);
        QTRY_COMPARE(channel.shares(), QStringList({"1", "2", "3"}));
        postShareAnswer("1");
        QCOMPARE(idsOf(m_home->array_update_list), QStringList({"3"}));
        QVERIFY(!shown(m_home->view_popup_hide));
        postShareAnswer("3");
        QCOMPARE(m_home->lbl_popup_share_message_2->text(), QString("Card shared successfully with 1 members"));
        QVERIFY(shown(m_home->view_share_popup_2));
        QVERIFY(m_home->btn_share_now->isEnabled());
        QVERIFY(m_home->array_update_list.isEmpty());
    }

    void nobodyTickedAsksForPeople()
    {
        goLive(3);
        m_home->ShareNowClicK();
        QTRY_COMPARE(Toast::lastText(), QString("Please select customers to share"));
        QVERIFY(!shown(m_home->view_popup_hide));
    }
};

QTEST_MAIN(HomeSharingTest)
#include "tst_homesharing.moc"
