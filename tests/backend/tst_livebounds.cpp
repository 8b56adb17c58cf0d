// The live channel against clients that do not read, read slowly, leave channels with answers
// unsent, or keep bare connections at its door: what the backend holds stays bounded, the
// descriptors it lets go come back, and other customers keep their channels.
#include "ConnectionLimits.h"
#include "LiveChannel.h"
#include "LiveSendLimits.h"
#include "LocalBackend.h"
#include "support/BackendProcess.h"
#include "support/HeldConnections.h"
#include "support/LiveClient.h"
#include "support/RawClient.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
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
        socklen_t length = sizeof address;
        if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_localPort = ntohs(address.sin_port);
        m_out = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nauthentication: "
            + token + "\r\n\r\n";
        m_open = QTest::qWaitFor([this] {
            pump(true);
            return m_ended || m_in.contains("\r\n\r\n");
        }, 10000) && m_in.startsWith("HTTP/1.1 101");
        m_in.remove(0, m_in.indexOf("\r\n\r\n") + 4);
    }
    ~RawChannel()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawChannel(const RawChannel &) = delete;
    RawChannel &operator=(const RawChannel &) = delete;

    bool isOpen() const { return m_open && !m_ended; }
    bool ended() const { return m_ended; }
    qint64 unsent() const { return m_out.size(); }
    QByteArray received() const { return m_in; }
    int descriptor() const { return m_fd; }
    // The client drops the connection as a client that is killed or aborts does: a reset.
    void reset()
    {
        const linger dropAtOnce{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &dropAtOnce, sizeof dropAtOnce);
        ::close(m_fd);
        m_fd = -1;
    }
    // The client's end of the connection: the backend's peer port.
    quint16 localPort() const { return m_localPort; }

    // One text message as a client frames it.
    void send(const QByteArray &text) { sendFrame(char(0x81), text); }
    // A whole frame with the first byte (its opcode) given, masked with a mask of zeros.
    void sendFrame(char first, const QByteArray &payload)
    {
        m_out += first;
        if (payload.size() < 126) {
            m_out += char(0x80 | payload.size());
        } else if (payload.size() < 65536) {
            m_out += char(0x80 | 126);
            m_out += char(payload.size() >> 8);
            m_out += char(payload.size() & 0xff);
        } else {
            m_out += char(0x80 | 127);
            for (int shift = 56; shift >= 0; shift -= 8)
                m_out += char((quint64(payload.size()) >> shift) & 0xff);
        }
        m_out += QByteArray(4, '\0') + payload;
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
    quint16 m_localPort = 0;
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

// The backend's descriptor of the channel's connection (in the test's own process), or -1.
int backendDescriptor(const LocalBackend &backend, const RawChannel &channel)
{
    return heldconnections::on(::getpid(), backend.webSocketPort()).value(channel.localPort()).descriptor;
}

// The backend (in the test's own process) holds the channel's socket: its descriptor is open.
bool holds(const LocalBackend &backend, const RawChannel &channel)
{
    return backendDescriptor(backend, channel) >= 0;
}

// What the backend holds of the channel's messages beyond what the system took.
qint64 heldFor(LocalBackend &backend, const RawChannel &channel)
{
    for (QWebSocket *socket : backend.liveChannel().findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly)) {
        if (socket->peerPort() == channel.localPort())
            return socket->bytesToWrite();
    }
    return 0;
}

// What the backend holds of all its channels' messages beyond what the system took, once the aborts
// it queued are done (they run before it reads or writes again).
qint64 heldByAll(LocalBackend &backend)
{
    QCoreApplication::sendPostedEvents();
    qint64 held = 0;
    for (QWebSocket *socket : backend.liveChannel().findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly))
        held += socket->bytesToWrite();
    return held;
}

// The backend holds the channel's messages and the system takes no more of them until the client
// reads: nothing is in flight and the system has no room for them. What it holds stays as it is.
bool stuck(LocalBackend &backend, const RawChannel &channel)
{
    const int descriptor = backendDescriptor(backend, channel);
    pollfd entry{descriptor, POLLOUT, 0};
    tcp_info info{};
    socklen_t length = sizeof info;
    return descriptor >= 0 && heldFor(backend, channel) > 0 && ::poll(&entry, 1, 0) == 0
        && ::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_unacked == 0;
}

// What the system holds of the backend's messages to the channel: sent or not, not read yet.
qint64 systemHolds(LocalBackend &backend, const RawChannel &channel)
{
    const int descriptor = backendDescriptor(backend, channel);
    int sending = 0;
    int receiving = 0;
    if (descriptor < 0 || ::ioctl(descriptor, SIOCOUTQ, &sending) != 0
        || ::ioctl(channel.descriptor(), SIOCINQ, &receiving) != 0)
        return -1;
    return qint64(sending) + receiving;
}

// Sends the channel's position reports (of the customer) and a sign-on after them, until the backend
// has answered the sign-on (and so every report before it); `watch` runs while it waits.
bool answerReports(LocalBackend &backend, RawChannel &channel, int reports, int customerId = 101,
                   const std::function<void()> &watch = {})
{
    backend.liveChannel().clearJournal();
    for (int i = 0; i < reports; ++i)
        channel.send(positionReport(customerId));
    channel.send(compact({{QStringLiteral("case_value"), QStringLiteral("1")}, {QStringLiteral("customer_id"), customerId}}));
    const QString customer = QString::number(customerId);
    return QTest::qWaitFor([&] {
        channel.pump(false);
        if (watch)
            watch();
        const QList<LiveMessage> journal = backend.liveChannel().journal(customer);
        return std::any_of(journal.cbegin(), journal.cend(), [](const LiveMessage &message) {
            return message.direction == LiveMessage::Direction::Sent && message.key() == QLatin1String("socket_connected");
        });
    }, 60000);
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
    void channelsClosedByTheirClientsGiveTheirDescriptorsBack_data();
    void channelsClosedByTheirClientsGiveTheirDescriptorsBack();
    void channelsLetGoCountAgainstTheSharedBound();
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
    bounds.maxChannelBytes = 64 * 1024 * 1024;
    bounds.maxHeldBytes = bounds.maxChannelBytes;
    limits.setBounds(bounds);

    // The demo account's client stops taking its answers: the backend holds what the system did
    // not take, and holds it as it is.
    RawChannel stale(backend.webSocketPort(), backend.issueTokens(QStringLiteral("101")).accessToken.toUtf8());
    QVERIFY(stale.isOpen());
    QVERIFY(answerReports(backend, stale, 1500));
    QVERIFY(QTest::qWaitFor([&] { return stuck(backend, stale); }, 30000));
    const qint64 staleHeld = heldFor(backend, stale);
    // What the system took of them; a channel that reads takes about as much, plus what it reads.
    const qint64 systemTook = systemHolds(backend, stale);
    constexpr qint64 kMostRead = 512 * 1024;
    QVERIFY2(systemTook >= 0 && staleHeld > 2 * (systemTook + kMostRead),
             qPrintable(QStringLiteral("%1 held, %2 taken by the system").arg(staleHeld).arg(systemTook)));

    // Asha's client asks for answers of twice what the stale one holds, all queued in one turn, and
    // reads them slowly. At the bound (1.5 times that) her channel holds more than the stale one: her
    // answers less what the system takes and what she read pass it with the stale one's beside them,
    // and stay below it alone.
    RawChannel reader(backend.webSocketPort(), backend.issueTokens(QStringLiteral("102")).accessToken.toUtf8());
    QVERIFY(reader.isOpen());
    reader.send(positionReport(102));
    QVERIFY(QTest::qWaitFor([&] {
        reader.pump(true);
        return reader.received().contains("near_by_customer") && reader.received().endsWith('}');
    }, 10000));
    const qint64 answerBytes = reader.received().size();
    const int reports = int(2 * staleHeld / answerBytes) + 1;
    bounds.maxHeldBytes = staleHeld + reports * answerBytes - staleHeld / 2;
    limits.setBounds(bounds);
    for (int i = 0; i < reports; ++i)
        reader.send(positionReport(102));
    // The stale client goes on sending a little, so that it hears the end of its channel.
    const QByteArray signOn = compact({{QStringLiteral("case_value"), QStringLiteral("1")},
                                       {QStringLiteral("customer_id"), 101}});
    QVERIFY(QTest::qWaitFor([&] {
        stale.send(signOn);
        stale.pump(false);
        reader.pump(true, 1024);
        return stale.ended() || reader.ended();
    }, 60000));
    QVERIFY(stale.ended());
    QVERIFY(!reader.ended());
    QVERIFY2(reader.received().size() < answerBytes + kMostRead, qPrintable(QString::number(reader.received().size())));
    QVERIFY(QTest::qWaitFor([&] {
        reader.pump(true);
        return reader.received().count("near_by_customer") >= reports + 1 || reader.ended();
    }, 60000));
    QCOMPARE(reader.received().count("near_by_customer"), reports + 1);
}

// Each round: a channel with answers that the backend holds beyond what the system took, and that
// its client never takes, then three newer ones of the account, so that it is put aside with a
// close that cannot finish. Its client keeps its end open.
void TestLiveBounds::channelsPutAsideGiveTheirDescriptorsBack()
{
    LocalBackend backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    const QByteArray token = backend.issueTokens(QStringLiteral("101")).accessToken.toUtf8();
    constexpr int kRounds = 8;
    std::vector<std::unique_ptr<RawChannel>> putAside;
    for (int round = 0; round < kRounds; ++round) {
        putAside.push_back(std::make_unique<RawChannel>(backend.webSocketPort(), token));
        RawChannel &old = *putAside.back();
        QVERIFY(old.isOpen());
        QVERIFY(answerReports(backend, old, 400));
        QVERIFY(QTest::qWaitFor([&] { return stuck(backend, old); }, 30000));
        std::vector<std::unique_ptr<LiveClient>> newer;
        for (int i = 0; i < LiveChannel::kChannelsPerCustomer; ++i) {
            newer.push_back(std::make_unique<LiveClient>(backend.webSocketUrl(), token));
            QVERIFY(newer.back()->waitForOpen());
            QVERIFY(newer.back()->roundTrip(QStringLiteral("101")));
        }
    }
    const auto held = [&] {
        return std::count_if(putAside.cbegin(), putAside.cend(), [&](const auto &old) { return holds(backend, *old); });
    };
    QVERIFY2(QTest::qWaitFor([&] { return held() == 0; }, LiveChannel::kCloseTimeoutMs + 10000),
             qPrintable(QStringLiteral("%1 of %2 still held").arg(held()).arg(kRounds)));

    QCOMPARE(request(backend.baseUrl(), QStringLiteral("getCountries")).first, 200);
    LiveClient again(backend.webSocketUrl(), token);
    QVERIFY(again.waitForOpen());
    QVERIFY(again.roundTrip(QStringLiteral("101")));
}

void TestLiveBounds::channelsClosedByTheirClientsGiveTheirDescriptorsBack_data()
{
    QTest::addColumn<char>("first");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("answersHeld");
    QTest::addColumn<bool>("thenResets"); // the client drops the connection after the frame

    const QByteArray normalClose("\x03\xe8", 2);
    QTest::newRow("close frame") << char(0x88) << normalClose << true << false;
    QTest::newRow("frame past the bound") << char(0x81) << QByteArray(128 * 1024, 'x') << true << false;
    QTest::newRow("reserved opcode") << char(0x83) << QByteArray("x") << true << false;
    // Qt closes the channel from inside the connection's own close: the backend must not send on it.
    QTest::newRow("close frame and a reset, nothing held") << char(0x88) << normalClose << false << true;
}

// A channel whose client closes it (or whose frame makes Qt close it) with answers the backend holds
// beyond what the system took, and then reads nothing: its close cannot finish, and it goes as one
// the backend lets go. With nothing held its close finishes, a dropped connection's included. The
// account's other channel and HTTP are served meanwhile.
void TestLiveBounds::channelsClosedByTheirClientsGiveTheirDescriptorsBack()
{
    QFETCH(char, first);
    QFETCH(QByteArray, payload);
    QFETCH(bool, answersHeld);
    QFETCH(bool, thenResets);

    LocalBackend backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    const QByteArray token = backend.issueTokens(QStringLiteral("101")).accessToken.toUtf8();
    LiveClient other(backend.webSocketUrl(), token);
    QVERIFY(other.waitForOpen());
    RawChannel closing(backend.webSocketPort(), token);
    QVERIFY(closing.isOpen());
    if (answersHeld) {
        QVERIFY(answerReports(backend, closing, 400));
        QVERIFY(QTest::qWaitFor([&] { return stuck(backend, closing); }, 30000));
    }

    closing.sendFrame(first, payload);
    QVERIFY2(QTest::qWaitFor([&] {
        if (closing.descriptor() >= 0)
            closing.pump(false);
        if (thenResets && closing.descriptor() >= 0 && closing.unsent() == 0)
            closing.reset();
        return !holds(backend, closing);
    }, LiveChannel::kCloseTimeoutMs + 5000),
             qPrintable(QStringLiteral("%1 bytes held").arg(heldFor(backend, closing))));
    QVERIFY(other.roundTrip(QStringLiteral("101")));
    QCOMPARE(request(backend.baseUrl(), QStringLiteral("getCountries")).first, 200);
}

// One account opens a fourth channel again and again, each with answers its client never takes: the
// channels it puts aside hold theirs until their close is aborted, and all the backend holds stays
// within the shared bound meanwhile.
void TestLiveBounds::channelsLetGoCountAgainstTheSharedBound()
{
    LocalBackend backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    LiveSendLimits &limits = backend.liveChannel().sendLimits();
    const QByteArray token = backend.issueTokens(QStringLiteral("101")).accessToken.toUtf8();
    constexpr int kReports = 600;
    qint64 most = 0;
    const auto watch = [&] { most = std::max(most, heldByAll(backend)); };
    std::vector<std::unique_ptr<RawChannel>> channels;
    LiveSendLimits::Bounds bounds = limits.bounds();
    for (int round = 0; round < LiveChannel::kChannelsPerCustomer + 2; ++round) {
        channels.push_back(std::make_unique<RawChannel>(backend.webSocketPort(), token));
        RawChannel &channel = *channels.back();
        QVERIFY(channel.isOpen());
        QVERIFY(answerReports(backend, channel, kReports, 101, watch));
        QVERIFY(QTest::qWaitFor([&] {
            watch();
            return stuck(backend, channel);
        }, 30000));
        if (round > 0)
            continue;
        // Each channel ends up holding `held` of its answers, the system the rest. The account's open
        // channels fit in the bound, the newest while it has all its answers too; with one being let
        // go beside them they pass it.
        const qint64 held = heldFor(backend, channel);
        const qint64 systemTook = systemHolds(backend, channel);
        QVERIFY2(systemTook >= 0 && held > systemTook,
                 qPrintable(QStringLiteral("%1 held, %2 taken by the system").arg(held).arg(systemTook)));
        bounds.maxHeldBytes = LiveChannel::kChannelsPerCustomer * held + systemTook + (held - systemTook) / 2;
        limits.setBounds(bounds);
    }
    QVERIFY(QTest::qWaitFor([&] {
        watch();
        return backend.liveChannel().findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly).size()
            <= LiveChannel::kChannelsPerCustomer;
    }, LiveChannel::kCloseTimeoutMs + 5000));
    // The close frames the backend wrote are all it may hold past the bound.
    QVERIFY2(most <= bounds.maxHeldBytes + 1024,
             qPrintable(QStringLiteral("%1 held, bound %2").arg(most).arg(bounds.maxHeldBytes)));
}

void TestLiveBounds::bareConnectionsAtTheDoorLeaveCustomersAChannel()
{
    QProcess process;
    constexpr rlim_t kOpenFiles = 192;
    const backendprocess::Addresses program = backendprocess::startWithAddresses(process, kOpenFiles);
    if (QTest::currentTestFailed())
        return;
    const SignedIn demo = signIn(program.base, kDemoLogin);
    QVERIFY(!demo.token.isEmpty());
    const quint16 port = quint16(program.live.port());
    const int share = ConnectionLimits::liveConnectionsFor(kOpenFiles);
    const auto heldByBackend = [&] { return heldconnections::on(process.processId(), port).size(); };

    // Bare connections that send nothing keep every place of the share taken: one is opened as the
    // backend gives one back (each is closed when its handshake's time runs out), never more, so
    // that only a customer makes the backend choose whom to close.
    std::vector<std::unique_ptr<RawClient>> bare;
    QTimer refill;
    QObject::connect(&refill, &QTimer::timeout, [&] {
        std::erase_if(bare, [](const std::unique_ptr<RawClient> &connection) {
            connection->pump();
            return connection->ended();
        });
        for (qsizetype missing = share - heldByBackend(); missing > 0; --missing)
            bare.push_back(std::make_unique<RawClient>(port));
    });
    refill.start(50);

    int channels = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        QVERIFY(QTest::qWaitFor([&] { return heldByBackend() >= share; }, 10000));
        LiveClient customer(program.live, demo.token);
        channels += customer.waitForOpen() && customer.roundTrip(demo.customerId);
    }
    QCOMPARE(channels, 5);

    refill.stop();
    bare.clear();
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestLiveBounds)
#include "tst_livebounds.moc"
