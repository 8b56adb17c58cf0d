// URL sessions against a hostile server on loopback: redirects to another origin, answers larger
// than the limit, and answers that trickle in forever.
#include "platform/net/URLSession.h"
#include "support/Waiting.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace platform;

namespace {

// Answers by path:
//   /elsewhere?<code>&<url>  a redirect with that status to that URL
//   /here                    a redirect to /landing on this server
//   /landing, /answer        "landed"
//   /bytes?<n>&<announced>   n bytes, with or without a Content-Length
//   /trickle                 headers, then one byte every 50 ms, forever
// Every request's path and raw head and body are kept.
class HostileServer : public QObject
{
public:
    HostileServer()
    {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++disconnections; });
            }
        });
    }
    QUrl url(const QString &pathAndQuery) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(pathAndQuery));
    }

    QStringList paths;
    QList<QByteArray> requests; // head and body as they came
    int disconnections = 0;

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = buffer.left(headEnd).toLower();
        const qsizetype lengthAt = head.indexOf("content-length:");
        const qsizetype bodyLength =
            lengthAt < 0 ? 0 : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toLongLong();
        if (buffer.size() < headEnd + 4 + bodyLength)
            return;
        const QByteArray request = buffers.take(socket);
        requests << request;
        const QString target = QString::fromLatin1(request.left(request.indexOf('\r')).split(' ').value(1));
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        const QStringList query = target.section(QLatin1Char('?'), 1).split(QLatin1Char('&'));
        paths << path;

        if (path == QLatin1String("/elsewhere"))
            respond(socket, query.value(0).toLatin1() + " Moved", "Location: " + query.value(1).toLatin1() + "\r\n");
        else if (path == QLatin1String("/here"))
            respond(socket, "302 Found", "Location: /landing\r\n");
        else if (path == QLatin1String("/bytes"))
            sendBytes(socket, query.value(0).toLongLong(), query.value(1) == QLatin1String("announced"));
        else if (path == QLatin1String("/trickle"))
            trickle(socket);
        else
            respond(socket, "200 OK", QByteArray(), "landed");
    }
    void respond(QTcpSocket *socket, const QByteArray &status, const QByteArray &headers, const QByteArray &body = {})
    {
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    void sendBytes(QTcpSocket *socket, qint64 count, bool announced)
    {
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n");
        if (announced)
            socket->write("Content-Length: " + QByteArray::number(count) + "\r\n");
        socket->write("\r\n" + QByteArray(count, 'x'));
        socket->disconnectFromHost();
    }
    void trickle(QTcpSocket *socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 100000\r\n\r\n");
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(50);
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffers;
};

struct Outcome
{
    bool done = false;
    QByteArray data;
    int status = 0;
    std::optional<URLError> error;
};

Outcome run(const std::shared_ptr<URLSession> &session, const URLRequest &request, int waitMs = 10000)
{
    auto outcome = std::make_shared<Outcome>();
    session->dataTaskWithRequest(request, [outcome](const QByteArray &data, const HTTPURLResponse &response,
                                                    const std::optional<URLError> &error) {
                 *outcome = Outcome{true, data, response.statusCode, error};
             })->resume();
    (void)QTest::qWaitFor([&] { return outcome->done; }, waitMs);
    return *outcome;
}

} // namespace

class URLSessionTest : public QObject
{
    Q_OBJECT

private slots:
    // The request's credentials and body must never reach another server: a redirect away from
    // the origin (another port is another origin) is not followed; one within it is.
    void followsRedirectsOnlyWithinTheOrigin_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("302 GET") << QByteArray("GET") << QByteArray("302");
        QTest::newRow("307 POST") << QByteArray("POST") << QByteArray("307");
        QTest::newRow("308 POST") << QByteArray("POST") << QByteArray("308");
    }
    void followsRedirectsOnlyWithinTheOrigin()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, code);
        HostileServer origin;
        HostileServer other;
        const auto session = URLSession::sessionWithDefaultConfiguration();

        URLRequest away(origin.url("/elsewhere?" + code + "&" + other.url("/answer").toString()));
        away.HTTPMethod = method;
        away.HTTPBody = "password=secret";
        away.setValue("the-access-token", "authentication");
        const Outcome refused = run(session, away);
        QVERIFY(refused.done);
        // The redirect itself is the answer, as an HTTP answer with an error status is: the
        // caller sees what the server said instead of a silent failure.
        QVERIFY2(!refused.error, qPrintable(refused.error ? refused.error->localizedDescription : QString()));
        QCOMPARE(refused.status, code.toInt());
        harness::runQueuedWork(); // a followed redirect would have reached it before the completion
        QCOMPARE(other.requests.size(), 0);

        URLRequest within(origin.url(QStringLiteral("/here")));
        within.setValue("the-access-token", "authentication");
        const Outcome followed = run(session, within);
        QVERIFY(!followed.error);
        QCOMPARE(followed.data, QByteArray("landed"));
        QCOMPARE(origin.paths.mid(1), (QStringList{"/here", "/landing"}));
    }

    // Past the limit the answer is a transport error, whether its size was announced or not.
    void answersPastTheLimitFail_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("at the limit") << 100000 << true << true;
        QTest::newRow("announced, past it") << 100001 << true << false;
        QTest::newRow("unannounced, past it") << 100001 << false << false;
        QTest::newRow("unannounced, far past it") << 5000000 << false << false;
    }
    void answersPastTheLimitFail()
    {
        QFETCH(int, bytes);
        QFETCH(bool, announced);
        QFETCH(bool, delivered);
        HostileServer server;
        URLSessionConfiguration configuration;
        configuration.maximumAnswerBytes = 100000;
        const auto session = URLSession::sessionWithConfiguration(configuration);
        const Outcome outcome = run(
            session, URLRequest(server.url(QStringLiteral("/bytes?%1&%2").arg(bytes).arg(announced ? "announced" : "streamed"))));
        QVERIFY(outcome.done);
        if (delivered) {
            QVERIFY(!outcome.error);
            QCOMPARE(outcome.data.size(), bytes);
        } else {
            QVERIFY(outcome.error);
            QCOMPARE(outcome.error->code, URLError::kDataLengthExceedsMaximum);
            QVERIFY(outcome.data.isEmpty());
        }
    }

    // A byte every 50 ms is never silent for long, yet the task ends at its overall deadline.
    void tricklingAnswerEndsAtTheDeadline()
    {
        HostileServer server;
        URLSessionConfiguration configuration;
        configuration.timeoutIntervalForResource = 1.0;
        const auto session = URLSession::sessionWithConfiguration(configuration);
        URLRequest request(server.url(QStringLiteral("/trickle")));
        request.timeoutInterval = 0.5;
        const Outcome outcome = run(session, request, 20000);
        QVERIFY(outcome.done);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->code, URLError::kTimedOut);
        QVERIFY(outcome.data.isEmpty());
    }

    // The end of the run: tasks still running, their sessions already dropped by the callers, are
    // ended at once, their connections closed, their completions never run, and nothing of them
    // stays behind.
    void theEndOfTheRunCancelsEveryRunningTask()
    {
        HostileServer server;
        bool completed = false;
        std::vector<std::weak_ptr<URLSession>> sessions;
        for (int i = 0; i < 2; ++i) {
            const auto session = URLSession::sessionWithDefaultConfiguration();
            sessions.push_back(session);
            session->dataTaskWithRequest(URLRequest(server.url(QStringLiteral("/trickle"))),
                                         [&completed](const QByteArray &, const HTTPURLResponse &,
                                                      const std::optional<URLError> &) { completed = true; })
                ->resume();
        }
        QTRY_COMPARE(server.paths.size(), 2);
        QVERIFY(!sessions.front().expired()); // a running task keeps its session

        URLSession::invalidateAndCancelAllSessions();
        for (const auto &session : sessions)
            QVERIFY(session.expired());
        QTRY_COMPARE(server.disconnections, 2);
        harness::runQueuedWork();
        QVERIFY(!completed);
    }
};

QTEST_GUILESS_MAIN(URLSessionTest)
#include "tst_urlsession.moc"
