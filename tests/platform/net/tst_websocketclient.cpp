// The WebSocket client against a real QWebSocketServer on the loopback host.
#include "platform/net/WebSocketClient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <memory>

using platform::WebSocketClient;

namespace {

// Writes every report down as one line, in order.
class Recorder : public platform::WebSocketDelegate
{
public:
    // Each callback appends one tag, so a test can compare the whole list and check which reports
    // came, in what order, and that none came twice.
    void webSocketDidOpen(WebSocketClient *) override { events << QStringLiteral("open"); }
    // Only the tag goes into the list; the text goes to lastError, which keeps just the most
    // recent failure.
    void didFailWithError(WebSocketClient *, const QString &error) override
    {
        events << QStringLiteral("fail");
        lastError = error;
    }
    void didReceiveMessageWithString(WebSocketClient *, const QString &text) override
    {
        events << QStringLiteral("message:") + text;
    }
    // wasClean goes through the int overload of arg, so a clean close reads as "close:1001:server
    // going away:1".
    void didCloseWithCode(WebSocketClient *, int code, const QString &reason, bool wasClean) override
    {
        events << QStringLiteral("close:%1:%2:%3").arg(code).arg(reason).arg(wasClean);
    }
    void didReceivePong(WebSocketClient *, const QByteArray &data) override
    {
        events << QStringLiteral("pong:") + QString::fromUtf8(data);
    }
    QStringList events;
    QString lastError;
};

// A loopback WebSocket server for one test, which keeps every accepted peer and every text message
// any peer received, in arrival order.
class Server
{
public:
    Server() : server(QStringLiteral("test"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system pick a free port, which url() reads back, so runs never fight
        // over a fixed port.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            QWebSocket *peer = server.nextPendingConnection();
            peer->setParent(&server); // the server's peers go with it
            peers << peer;
            QObject::connect(peer, &QWebSocket::textMessageReceived,
                             [this](const QString &text) { received << text; });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())); }

    QWebSocketServer server;
    QList<QWebSocket *> peers;
    QStringList received;
};

} // namespace

class TestWebSocketClient : public QObject
{
    Q_OBJECT

private slots:
    void opensWithHeaderSendsReceivesAndReportsServerClose()
    {
        Server server;
        Recorder recorder;
        // The header map given at construction must reach the handshake request, which the test
        // reads back from the peer below.
        WebSocketClient client(server.url(), {{"authentication", "token-123"}});
        client.setDelegate(&recorder);
        // Before open() the client refuses to send and returns false rather than holding the text.
        QCOMPARE(client.sendString(QStringLiteral("too early")), false);

        client.open();
        // QTRY_COMPARE runs the event loop until the list matches or its timeout runs out, so the
        // asynchronous reports get delivered.
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("open")});
        QCOMPARE(client.readyState(), WebSocketClient::Open);
        QCOMPARE(server.peers.size(), 1);
        QWebSocket *peer = server.peers.first();
        QCOMPARE(peer->request().rawHeader("authentication"), QByteArray("token-123"));

        QVERIFY(client.sendString(QStringLiteral("{\"case_value\":\"1\"}")));
        QTRY_COMPARE(server.received, QStringList{QStringLiteral("{\"case_value\":\"1\"}")});

        // A non-ASCII character checks that text keeps its UTF-8 form on the way in.
        peer->sendTextMessage(QStringLiteral("héllo"));
        QTRY_COMPARE(recorder.events.size(), 2);
        QCOMPARE(recorder.events.last(), QStringLiteral("message:héllo"));

        // The application sends no pings, but a pong that comes back is still reported.
        client.findChild<QWebSocket *>()->ping("beat");
        // The ping goes out through the client's own child QWebSocket, so the pong arrives on the
        // socket the client listens to.
        QTRY_COMPARE(recorder.events.last(), QStringLiteral("pong:beat"));

        // 1001 is the going-away close code; the expected string checks that code, reason and
        // cleanness all reach the delegate.
        peer->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server going away"));
        QTRY_COMPARE(recorder.events.last(), QStringLiteral("close:1001:server going away:1"));
        QCOMPARE(client.readyState(), WebSocketClient::Closed);
        QCOMPARE(client.sendString(QStringLiteral("late")), false);
        // The short wait lets any late report arrive, so the count below shows a clean server
        // close is not also reported as a failure.
        QTest::qWait(100);
        QCOMPARE(recorder.events.count(QStringLiteral("fail")), 0);
    }

    void ownCloseReportsOneCleanClose()
    {
        Server server;
        Recorder recorder;
        WebSocketClient client(server.url());
        client.setDelegate(&recorder);
        client.open();
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("open")});

        // Closing twice must still produce a single report: code 1000 with an empty reason, marked
        // clean.
        client.close();
        client.close();
        QTRY_COMPARE(recorder.events.size(), 2);
        QCOMPARE(recorder.events.last(), QStringLiteral("close:1000::1"));
        // Waiting afterwards shows no second close or failure turns up later.
        QTest::qWait(100);
        QCOMPARE(recorder.events.size(), 2);
    }

    // A dropped connection is a failure (the channel reconnects), not a close.
    void connectionDroppedWithoutHandshakeIsAFailure()
    {
        Server server;
        Recorder recorder;
        WebSocketClient client(server.url());
        client.setDelegate(&recorder);
        client.open();
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("open")});

        // abort() drops the TCP connection with no close handshake, which the client must report
        // as "fail" and nothing else.
        server.peers.first()->abort();
        QTRY_COMPARE(recorder.events.size(), 2);
        QCOMPARE(recorder.events.last(), QStringLiteral("fail"));
        QTest::qWait(100);
        QCOMPARE(recorder.events.size(), 2);
    }

    // A message or a frame past the client's limit ends the channel as a failure (so it
    // reconnects) instead of being collected in memory; smaller ones still arrive.
    void oversizedMessagesEndTheChannelAsAFailure_data()
    {
        QTest::addColumn<bool>("fragmented");
        QTest::newRow("one huge frame") << false;
        QTest::newRow("endless fragments") << true;
    }
    void oversizedMessagesEndTheChannelAsAFailure()
    {
        QFETCH(bool, fragmented);
        Server server;
        Recorder recorder;
        WebSocketClient client(server.url());
        client.setDelegate(&recorder);
        client.open();
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("open")});
        QWebSocket *peer = server.peers.first();

        // 64 KiB must still arrive whole, so the limits do not reject ordinary large messages.
        const QString fine(64 * 1024, QLatin1Char('a'));
        peer->sendTextMessage(fine);
        QTRY_COMPARE(recorder.events.size(), 2);
        QCOMPARE(recorder.events.last(), QStringLiteral("message:") + fine);

        if (fragmented) {
            // Frames of 256 KiB split the message into many fragments, so it is the total, not one
            // frame, that crosses kMaxMessageBytes.
            peer->setOutgoingFrameSize(256 * 1024);
            peer->sendTextMessage(QString(WebSocketClient::kMaxMessageBytes + 1024, QLatin1Char('b')));
        } else {
            // A frame size above the whole message keeps it in a single frame, which alone exceeds
            // kMaxFrameBytes.
            peer->setOutgoingFrameSize(WebSocketClient::kMaxFrameBytes + 2048);
            peer->sendTextMessage(QString(WebSocketClient::kMaxFrameBytes + 1024, QLatin1Char('b')));
        }
        // The longer timeout leaves room to push the oversized payload through the loopback
        // connection.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.events.size() == 3, 10000);
        QCOMPARE(recorder.events.last(), QStringLiteral("fail"));
        QCOMPARE(client.readyState(), WebSocketClient::Closed);
        QTest::qWait(100);
        QCOMPARE(recorder.events.size(), 3);
    }

    void refusedConnectionFails()
    {
        // Listening on port 0 and closing again yields a port nothing listens on, so the
        // connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();

        Recorder recorder;
        WebSocketClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        client.setDelegate(&recorder);
        client.open();
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("fail")});
        // The failure must carry a message, not just the event.
        QVERIFY(!recorder.lastError.isEmpty());
        QCOMPARE(client.readyState(), WebSocketClient::Closed);
    }

    void onlyLoopbackMayUsePlainWs_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("ws loopback v4") << "ws://127.0.0.1:9913" << true;
        // Host comparison ignores case.
        QTest::newRow("ws localhost") << "ws://LOCALHOST:9913" << true;
        QTest::newRow("ws loopback v6") << "ws://[::1]:9913" << true;
        QTest::newRow("wss remote") << "wss://backend.example.com:9913" << true;
        QTest::newRow("ws remote") << "ws://backend.example.com:9913" << false;
        QTest::newRow("ws private address") << "ws://10.0.0.7:9913" << false;
        // The whole host must match; a name that only starts with a loopback address counts as
        // remote.
        QTest::newRow("ws host looking like loopback") << "ws://127.0.0.1.example.com" << false;
        QTest::newRow("http scheme") << "http://127.0.0.1:9913" << false;
        QTest::newRow("no host") << "ws:///socket" << false;
    }
    void onlyLoopbackMayUsePlainWs()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(WebSocketClient::isAllowedURL(QUrl(url)), allowed);
        // Allowed URLs are not opened, so the test never tries to reach a remote host.
        if (allowed)
            return;
        // A refused address fails through the delegate, like any open failure.
        Recorder recorder;
        WebSocketClient client{QUrl(url)};
        client.setDelegate(&recorder);
        client.open();
        QCOMPARE(recorder.events, QStringList());   // reported later, on the run loop
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("fail")});
        QVERIFY2(recorder.lastError.contains(QLatin1String("wss")), qPrintable(recorder.lastError));
    }

    void clearedDelegateAndStoppedOpeningHearNothing()
    {
        Server server;
        Recorder recorder;
        // Cleared before the queued report is delivered.
        WebSocketClient refused(QUrl(QStringLiteral("ws://backend.example.com")));
        refused.setDelegate(&recorder);
        refused.open();
        // Clearing the delegate right after open() means the queued refusal finds no one to report
        // to.
        refused.setDelegate(nullptr);

        // Closed while still connecting: no failure, no close, so no reconnect follows a stop.
        WebSocketClient opening(server.url());
        opening.setDelegate(&recorder);
        opening.open();
        // Closing before the handshake completes must leave the client Closed without a failure or
        // a close report.
        opening.close();
        QCOMPARE(opening.readyState(), WebSocketClient::Closed);

        // A delegate object that is gone is not called.
        WebSocketClient orphan(QUrl(QStringLiteral("ws://backend.example.com")));
        {
            // ObjectDelegate is a QObject as well as a Recorder, so the client can notice its
            // destruction; it records into its own list, not into recorder.
            struct ObjectDelegate : QObject, Recorder {};
            auto gone = std::make_unique<ObjectDelegate>();
            orphan.setDelegate(gone.get());
            orphan.open();
        }
        // The wait lets every queued report run; recorder must stay empty, and the orphan case is
        // checked by delegate() being null once the object is gone.
        QTest::qWait(300);
        QCOMPARE(recorder.events, QStringList());
        QCOMPARE(orphan.delegate(), nullptr);
    }
};

// Only a QCoreApplication is set up; these tests need no GUI.
QTEST_GUILESS_MAIN(TestWebSocketClient)
#include "tst_websocketclient.moc"
