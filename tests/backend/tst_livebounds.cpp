// The live channel against clients that do not read, read slowly, leave channels with answers
// unsent, or keep bare connections at its door: what the backend holds stays bounded, the
// descriptors it lets go come back, and other customers keep their channels.
#include "LiveChannel.h"
#include "LiveSendLimits.h"
#include "LocalBackend.h"
#include "support/BackendProcess.h"
#include "support/LiveClient.h"
#include "support/RawClient.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kDemoLat = QStringLiteral("51.500700");
const QString kDemoLng = QStringLiteral("-0.124600");

QByteArray compact(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// A position report of the customer (the demo account's by default) at the demo position: its answer
// lists the simulated people near it (a few kB).
QByteArray positionReport(int customerId = 101)
{
    return compact({{QStringLiteral("case_value"), QStringLiteral("2")},
                    {QStringLiteral("customer_id"), customerId},
                    {QStringLiteral("lat"), kDemoLat},
                    {QStringLiteral("lng"), kDemoLng}});
}

// A channel on a plain socket that reads only when told to: what it does not read waits in the
// system's buffers, which its small receive buffer keeps small.
class RawChannel
{
public:
    RawChannel(quint16 port, const QByteArray &token)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int receiveBuffer = 4096;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::fcntl(m_fd, F_SETFL, O_NONBLOCK) != 0)
            return;
        m_out = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nauthentication: "
            + token + "\r\n\r\n";
        m_open = QTest::qWaitFor([this] {
            pump(true);
            return m_ended || m_in.contains("\r\n\r\n");
        }, 10000) && m_in.startsWith("HTTP/1.1 101");
        m_in.remove(0, m_in.indexOf("\r\n\r\n") + 4);
    }
    ~RawChannel() { ::close(m_fd); }
    RawChannel(const RawChannel &) = delete;
    RawChannel &operator=(const RawChannel &) = delete;

    bool isOpen() const { return m_open && !m_ended; }
    bool ended() const { return m_ended; }
    qint64 unsent() const { return m_out.size(); }
    QByteArray received() const { return m_in; }

    // One text message as a client frames it (masked, with a mask of zeros).
    void send(const QByteArray &text)
    {
        m_out += char(0x81);
        if (text.size() < 126) {
            m_out += char(0x80 | text.size());
        } else {
            m_out += char(0x80 | 126);
            m_out += char(text.size() >> 8);
            m_out += char(text.size() & 0xff);
        }
        m_out += QByteArray(4, '\0') + text;
    }
    // Sends what the system takes; reads what has come when `reading` (else only sees an end).
    void pump(bool reading, qint64 most = 64 * 1024)
    {
        while (!m_ended && !m_out.isEmpty()) {
            const ssize_t n = ::send(m_fd, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL);
            if (n > 0)
                m_out.remove(0, n);
            else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
                m_ended = true;
            else if (errno != EINTR)
                break;
        }
        pollfd entry{m_fd, POLLRDHUP, 0};
        if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            m_ended = m_ended || !reading || (entry.revents & POLLERR);
        char buffer[16 * 1024];
        for (qint64 read = 0; reading && !m_ended && read < most;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                m_in.append(buffer, n);
                read += n;
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                m_ended = true;
            } else if (errno != EINTR) {
                break;
            }
        }
    }

private:
    int m_fd = -1;
    bool m_open = false;
    bool m_ended = false;
    QByteArray m_out;
    QByteArray m_in;
};

// An HTTP request to the program; the answer's status (0 when none came) and body.
std::pair<int, QJsonObject> request(const QUrl &base, const QString &endpoint, const QByteArray &form = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(base.toString() + QStringLiteral("/quorvantel/api/") + endpoint));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = form.isNull() ? manager.get(request) : manager.post(request, form);
    [[maybe_unused]] const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return {status, body};
}

struct SignedIn
{
    QByteArray token;
    QJsonValue customerId;
};

SignedIn signIn(const QUrl &base, const QByteArray &form)
{
    const QJsonObject data = request(base, QStringLiteral("login"), form).second.value(QStringLiteral("data")).toObject();
    return {data.value(QStringLiteral("auth_key")).toString().toUtf8(), data.value(QStringLiteral("customer_id"))};
}

const QByteArray kDemoLogin = "user_name=9876543210&password=Demo%401234&login_type=1&device_id=1234567890"
                              "&device_type=2&dial_code=91";

qsizetype descriptorsOf(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size();
}

} // namespace

class TestLiveBounds : public QObject
{
    Q_OBJECT

private slots:
    void errorAnswersRepeatOnlyAShortPrefix_data();
    void errorAnswersRepeatOnlyAShortPrefix();
    void aClientThatNeverReadsLeavesOthersServed();
    void pastTheSharedBoundTheStalestChannelGoes();
    void channelsPutAsideGiveTheirDescriptorsBack();
    void bareConnectionsAtTheDoorLeaveCustomersAChannel();
};

void TestLiveBounds::errorAnswersRepeatOnlyAShortPrefix_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonObject>("message");

    const QString big(60 * 1024, QLatin1Char('7'));
    QTest::newRow("unknown case_value") << "error" << QJsonObject{{"case_value", big}, {"customer_id", 101}};
    QTest::newRow("card type")
        << "connection_request"
        << QJsonObject{{"case_value", "4"}, {"from_customer_id", 101}, {"to_customer_id", 102}, {"connection_type", big}};
}

void TestLiveBounds::errorAnswersRepeatOnlyAShortPrefix()
{
    QFETCH(QString, key);
    QFETCH(QJsonObject, message);

    LocalBackend backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    LiveClient demo(backend.webSocketUrl(), backend.issueTokens(QStringLiteral("101")).accessToken.toUtf8());
    QVERIFY(demo.waitForOpen());
    demo.send(message);
    const QJsonObject answer = demo.take(key).value(QStringLiteral("response")).toObject();
    QCOMPARE(answer.value(QStringLiteral("status")).toInt(-1), 0);
    const QString said = answer.value(QStringLiteral("message")).toString();
    QVERIFY2(said.contains(QLatin1String("7777")) && said.size() < 200, qPrintable(QString::number(said.size())));
}

void TestLiveBounds::aClientThatNeverReadsLeavesOthersServed()
{
    LocalBackend backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    LiveSendLimits &limits = backend.liveChannel().sendLimits();
    LiveSendLimits::Bounds bounds;
    bounds.maxChannelBytes = 512 * 1024;
    bounds.maxHeldBytes = 2 * 1024 * 1024;
    limits.setBounds(bounds);
    LiveClient asha(backend.webSocketUrl(), backend.issueTokens(QStringLiteral("102")).accessToken.toUtf8());
    QVERIFY(asha.waitForOpen());
    QVERIFY(asha.roundTrip(QStringLiteral("102")));

    // Position reports whose answers (2 kB each) add up to far past the channel's bound, sent
    // ahead and never read.
    RawChannel flood(backend.webSocketPort(), backend.issueTokens(QStringLiteral("101")).accessToken.toUtf8());
    QVERIFY(flood.isOpen());
    qint64 most = 0;
    for (int i = 0; i < 3000; ++i)
        flood.send(positionReport());
    QVERIFY(QTest::qWaitFor([&] {
        flood.pump(false);
        most = std::max(most, limits.heldBytes());
        return flood.ended();
    }, 30000));
    QVERIFY2(most <= bounds.maxChannelBytes, qPrintable(QString::number(most)));
    QCOMPARE(limits.heldBytes(), 0);

    // Another customer's channel still answers and gets its pushes.
    QVERIFY(asha.roundTrip(QStringLiteral("102")));
    LiveClient demo(backend.webSocketUrl(), backend.issueTokens(QStringLiteral("101")).accessToken.toUtf8());
    QVERIFY(demo.waitForOpen());
    demo.send({{QStringLiteral("case_value"), QStringLiteral("4")},
               {QStringLiteral("from_customer_id"), 101},
               {QStringLiteral("to_customer_id"), 102},
               {QStringLiteral("connection_type"), QStringLiteral("1")}});
    QVERIFY(!asha.take(QStringLiteral("new_request")).isEmpty());
}

// All channels' unsent answers pass their shared bound while a client that has taken nothing for a
// while holds less than a newer one: the one longest without taking a byte goes, not the one holding
// most nor the one whose answer passed the bound. The newer one then reads all its answers.
void TestLiveBounds::pastTheSharedBoundTheStalestChannelGoes()
{
    LocalBackend backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    LiveSendLimits &limits = backend.liveChannel().sendLimits();
    LiveSendLimits::Bounds bounds;
    bounds.maxChannelBytes = 16 * 1024 * 1024;
    limits.setBounds(bounds);

    // The demo account's client stops taking its answers with a few hundred kB of them unsent (of 2 kB
    // answers, the system takes about 260 kB).
    RawChannel stale(backend.webSocketPort(), backend.issueTokens(QStringLiteral("101")).accessToken.toUtf8());
    QVERIFY(stale.isOpen());
    for (int i = 0; i < 400; ++i)
        stale.send(positionReport());
    // Until the system takes no more of them for a while.
    qint64 staleHeld = -1;
    QVERIFY(QTest::qWaitFor([&] {
        stale.pump(false);
        const qint64 before = staleHeld;
        staleHeld = limits.heldBytes();
        QTest::qWait(300);
        return stale.unsent() == 0 && staleHeld == before && staleHeld == limits.heldBytes();
    }, 30000));
    QVERIFY2(staleHeld > 200 * 1024, qPrintable(QString::number(staleHeld)));
    // Asha's client asks for many answers at once (all queued in one turn), fewer than the shared bound
    // holds but more than the stale one holds, and reads them slowly: the two pass the bound.
    RawChannel reader(backend.webSocketPort(), backend.issueTokens(QStringLiteral("102")).accessToken.toUtf8());
    QVERIFY(reader.isOpen());
    reader.send(positionReport(102));
    QVERIFY(QTest::qWaitFor([&] {
        reader.pump(true);
        return reader.received().contains("near_by_customer") && reader.received().endsWith('}');
    }, 10000));
    const qint64 answerBytes = reader.received().size();
    constexpr int kReports = 500;
    bounds.maxHeldBytes = staleHeld + kReports * answerBytes * 2 / 3;
    QVERIFY2(kReports * answerBytes < bounds.maxHeldBytes && kReports * answerBytes * 2 / 3 > staleHeld,
             qPrintable(QString::number(answerBytes)));
    limits.setBounds(bounds);
    for (int i = 1; i < kReports; ++i)
        reader.send(positionReport(102));
    // The stale client goes on sending a little, so that it hears the end of its channel.
    const QByteArray signOn = compact({{QStringLiteral("case_value"), QStringLiteral("1")},
                                       {QStringLiteral("customer_id"), 101}});
    QVERIFY(QTest::qWaitFor([&] {
        stale.send(signOn);
        stale.pump(false);
        reader.pump(true, 1024);
        return stale.ended() || reader.ended();
    }, 30000));
    QVERIFY(stale.ended());
    QVERIFY(!reader.ended());
    QVERIFY(QTest::qWaitFor([&] {
        reader.pump(true);
        return reader.received().count("near_by_customer") >= kReports || reader.ended();
    }, 30000));
    QCOMPARE(reader.received().count("near_by_customer"), kReports);
}

void TestLiveBounds::channelsPutAsideGiveTheirDescriptorsBack()
{
    QProcess process;
    const backendprocess::Addresses program = backendprocess::startWithAddresses(process, 192);
    if (QTest::currentTestFailed())
        return;
    const SignedIn demo = signIn(program.base, kDemoLogin);
    QVERIFY(!demo.token.isEmpty());
    const qint64 pid = process.processId();
    const qsizetype before = descriptorsOf(pid);

    // Each round: a channel with answers it never takes, then three newer ones of the account,
    // so that it is put aside. Its client keeps its end open and never reads.
    constexpr int kRounds = 8;
    const QByteArray unknownCase = compact({{QStringLiteral("case_value"), QString(60 * 1024, QLatin1Char('9'))},
                                            {QStringLiteral("customer_id"), demo.customerId}});
    std::vector<std::unique_ptr<RawChannel>> putAside;
    for (int round = 0; round < kRounds; ++round) {
        putAside.push_back(std::make_unique<RawChannel>(quint16(program.live.port()), demo.token));
        RawChannel &old = *putAside.back();
        QVERIFY(old.isOpen());
        // Answers of a few MB: more than the system buffers, whatever the send buffer's size.
        for (int i = 0; i < 600; ++i)
            old.send(positionReport());
        for (int i = 0; i < 100; ++i)
            old.send(unknownCase);
        QVERIFY(QTest::qWaitFor([&] {
            old.pump(false);
            return old.unsent() == 0;
        }, 10000));
        std::vector<std::unique_ptr<LiveClient>> newer;
        for (int i = 0; i < LiveChannel::kChannelsPerCustomer; ++i) {
            newer.push_back(std::make_unique<LiveClient>(program.live, demo.token));
            QVERIFY(newer.back()->waitForOpen());
            QVERIFY(newer.back()->roundTrip(demo.customerId));
        }
    }
    QVERIFY2(QTest::qWaitFor([&] { return descriptorsOf(pid) <= before; }, 20000),
             qPrintable(QStringLiteral("%1 descriptors before, %2 after").arg(before).arg(descriptorsOf(pid))));

    QCOMPARE(request(program.base, QStringLiteral("getCountries")).first, 200);
    LiveClient again(program.live, demo.token);
    QVERIFY(again.waitForOpen());
    QVERIFY(again.roundTrip(demo.customerId));

    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

void TestLiveBounds::bareConnectionsAtTheDoorLeaveCustomersAChannel()
{
    // The channel's share is 32 places under this limit.
    QProcess process;
    const backendprocess::Addresses program = backendprocess::startWithAddresses(process, 192);
    if (QTest::currentTestFailed())
        return;
    const SignedIn demo = signIn(program.base, kDemoLogin);
    QVERIFY(!demo.token.isEmpty());
    const quint16 port = quint16(program.live.port());

    // Bare connections that send nothing, one opened again as each is closed.
    constexpr int kBare = 48;
    std::vector<std::unique_ptr<RawClient>> bare;
    int closed = 0;
    QTimer refill;
    QObject::connect(&refill, &QTimer::timeout, [&] {
        for (auto &connection : bare) {
            connection->pump();
            if (connection->ended()) {
                connection = std::make_unique<RawClient>(port);
                ++closed;
            }
        }
    });
    for (int i = 0; i < kBare; ++i)
        bare.push_back(std::make_unique<RawClient>(port));
    refill.start(50);
    // The flood has filled the share: the backend has begun closing bare connections.
    QVERIFY(QTest::qWaitFor([&] { return closed > 0; }, 10000));

    int channels = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        LiveClient customer(program.live, demo.token);
        channels += customer.waitForOpen() && customer.roundTrip(demo.customerId);
        QTest::qWait(200);
    }
    QCOMPARE(channels, 5);

    refill.stop();
    bare.clear();
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestLiveBounds)
#include "tst_livebounds.moc"
