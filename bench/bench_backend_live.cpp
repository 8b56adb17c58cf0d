// The local backend program's live channel under a desktop shell's usual open-files limit of 1,024
// (240 places on the channel): the demo account opens 400 channels, then Asha opens one (whether
// hers is held and answers, and how many of the demo account's are held); more half-begun upgrades
// than the program has descriptors, while a normal request is made over HTTP; its memory while one
// client sends 360 MB of messages it answers with short errors and reads none of them, and while one
// client asks for answers past the bound of what a channel holds unsent and reads none of them; the
// descriptors left after channels with answers waiting in the backend were put aside; and a
// customer's tries while 400 bare connections fill the door's share. Each row checks its target, and
// fails when what it rests on did not happen: what the backend holds is read from /proc.
#include "BackendProbe.h"
#include "BenchTable.h"
#include "ConnectionLimits.h"
#include "LiveChannel.h"
#include "LiveSendLimits.h"
#include "LiveUpgrades.h"
#include "support/HeldConnections.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace backendprobe;

constexpr rlim_t kBackendFiles = 1024;

// Runs the event loop until `done` holds or `ms` pass; whether it held.
template<typename Done> bool waitFor(Done done, int ms)
{
    QTimer tick; // wakes the loop while nothing else does
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A port that was free a moment ago, for the live channel (the program tells it only on stderr).
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The live channel's address on this machine.
sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The local port of a connection begun on this side (0 when it has none).
quint16 localPortOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    return ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0 ? ntohs(address.sin_port) : 0;
}

// The program under the open-files limit, with its live channel on a free port: that port, or 0 when
// it did not start (the row then fails).
quint16 startLimited(Backend &backend, const char *row)
{
    backend.setOpenFilesLimit(kBackendFiles);
    const quint16 livePort = freePort();
    if (livePort == 0 || !backend.start({QStringLiteral("--ws-port"), QString::number(livePort)})) {
        benchtable::fail(row, "the backend did not start");
        return 0;
    }
    return livePort;
}

struct SignedIn
{
    QByteArray token;
    QJsonValue customerId;
};

SignedIn signIn(quint16 port, const QByteArray &form)
{
    const QJsonObject data = envelope(call(port, "login", form)).value(QStringLiteral("data")).toObject();
    return {data.value(QStringLiteral("auth_key")).toString().toUtf8(), data.value(QStringLiteral("customer_id"))};
}

// One request on a connection of its own; the answer's status line (empty when none came).
QByteArray statusLine(quint16 port, const QByteArray &request, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray received;
    while (!received.contains("\r\n") && socket.waitForReadyRead(timeoutMs))
        received += socket.readAll();
    return received.left(received.indexOf("\r\n"));
}

// The program's open descriptors.
qsizetype descriptorsOf(const Backend &backend)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(backend.process.processId()))
        .entryList(QDir::NoDotAndDotDot | QDir::System)
        .size();
}

// A channel on a plain socket that never reads what comes back (unless told), as a stalled app.
class RawChannel
{
public:
    RawChannel(quint16 port, const QByteArray &token, int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const timeval timeout{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const sockaddr_in address = loopback(port);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return;
        if (!sendAll("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nauthentication: "
                     + token + "\r\n\r\n"))
            return;
        // The handshake's answer, byte by byte so that nothing after it is taken.
        QByteArray head;
        char c = 0;
        while (!head.endsWith("\r\n\r\n") && ::recv(m_fd, &c, 1, 0) == 1)
            head += c;
        m_open = head.startsWith("HTTP/1.1 101");
    }
    ~RawChannel() { ::close(m_fd); }
    RawChannel(const RawChannel &) = delete;
    RawChannel &operator=(const RawChannel &) = delete;

    bool isOpen() const { return m_open; }
    quint16 localPort() const { return localPortOf(m_fd); }
    // One text message as a client frames it (masked, with a mask of zeros); whether the system took it all.
    bool sendText(const QByteArray &text)
    {
        QByteArray frame(1, char(0x81));
        if (text.size() < 126) {
            frame += char(0x80 | text.size());
        } else {
            frame += char(0x80 | 126);
            frame += char(text.size() >> 8);
            frame += char(text.size() & 0xff);
        }
        return sendAll(frame + QByteArray(4, '\0') + text);
    }
    qint64 sent() const { return m_sent; }

    // What came back, read until nothing more came for `quietMs`: the whole messages (each a frame
    // of the server's, unmasked), their bytes with their frames' heads, and the first one's text.
    struct Received
    {
        int messages = 0;
        qint64 bytes = 0;
        QByteArray first;
    };
    Received take(int quietMs)
    {
        Received received;
        QByteArray pending;
        char chunk[65536];
        pollfd entry{m_fd, POLLIN, 0};
        while (::poll(&entry, 1, quietMs) > 0) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            pending.append(chunk, n);
            for (;;) {
                if (pending.size() < 2)
                    break;
                const quint8 shortLength = quint8(pending.at(1)) & 0x7f;
                const int head = shortLength == 126 ? 4 : shortLength == 127 ? 10 : 2;
                if (pending.size() < head)
                    break;
                quint64 length = shortLength;
                if (head > 2) {
                    length = 0;
                    for (int i = 2; i < head; ++i)
                        length = (length << 8) | quint8(pending.at(i));
                }
                if (quint64(pending.size()) < head + length)
                    break;
                if (received.messages++ == 0)
                    received.first = pending.mid(head, qsizetype(length));
                received.bytes += head + qint64(length);
                pending.remove(0, head + qsizetype(length));
            }
        }
        return received;
    }

private:
    bool sendAll(const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0 && errno != EINTR)
                return false;
            if (n > 0) {
                at += n;
                m_sent += n;
            }
        }
        return true;
    }

    int m_fd = -1;
    bool m_open = false;
    qint64 m_sent = 0;
};

QByteArray compact(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

const QByteArray kDemoLogin = "user_name=9876543210&password=Demo%401234&login_type=1&device_id=1234567890"
                              "&device_type=2&dial_code=91";

// A device's channel: whether it ever opened, and the keys of what it received.
class Channel
{
public:
    Channel(quint16 port, const QByteArray &token)
    {
        QObject::connect(&m_socket, &QWebSocket::connected, [this] { m_opened = true; });
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            m_keys.append(QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("key")).toString());
        });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        request.setRawHeader("authentication", token);
        m_socket.open(request);
    }
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool opened() const { return m_opened; }
    // Waits until the handshake is whole or the connection has ended.
    void settle()
    {
        waitFor([this] { return m_opened || m_socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
    }
    // Signs on and waits for the answer.
    bool answers(const QJsonValue &customerId)
    {
        const QJsonObject message{{QStringLiteral("case_value"), QStringLiteral("1")},
                                  {QStringLiteral("customer_id"), customerId}};
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        return waitFor([this] { return m_keys.contains(QStringLiteral("socket_connected")); }, 5000);
    }

private:
    QWebSocket m_socket;
    bool m_opened = false;
    QStringList m_keys;
};

// The demo account opens 400 channels one after another, then Asha opens one: hers held two
// seconds later and answering, and how many of the demo account's are held then.
void oneAccountRows()
{
    const char *ashaRow = "live: Asha's channel held, Demo opened 400";
    const char *demoRow = "live: Demo's channels held of 400";
    Backend backend;
    const quint16 livePort = startLimited(backend, ashaRow);
    if (livePort == 0)
        return;
    const SignedIn demo = signIn(backend.port, "user_name=9876543210&password=Demo%401234&login_type=1"
                                               "&device_id=1234567890&device_type=2&dial_code=91");
    const SignedIn asha = signIn(backend.port, "user_name=asha.rao%40quorvantel.test&password=Asha%232024"
                                               "&login_type=1&device_id=1234567891&device_type=2");
    if (demo.token.isEmpty() || asha.token.isEmpty()) {
        benchtable::fail(ashaRow, "a sign-in failed");
        return;
    }
    std::vector<std::unique_ptr<Channel>> demoChannels;
    int opened = 0;
    for (int i = 0; i < 400; ++i) {
        demoChannels.push_back(std::make_unique<Channel>(livePort, demo.token));
        demoChannels.back()->settle();
        opened += demoChannels.back()->opened();
    }
    Channel ashaChannel(livePort, asha.token);
    ashaChannel.settle();
    waitFor([] { return false; }, 2000);
    const bool held = ashaChannel.isOpen() && ashaChannel.answers(asha.customerId);
    int demoHeld = 0;
    for (const auto &channel : demoChannels)
        demoHeld += channel->isOpen();
    std::fprintf(stderr, "open-files limit %lu: %d of Demo's 400 channels opened, %d held\n",
                 static_cast<unsigned long>(kBackendFiles), opened, demoHeld);
    if (opened != 400) {
        benchtable::fail(ashaRow, "Demo's 400 channels did not all open");
        return;
    }
    benchtable::checkedRow(ashaRow, held ? 1 : 0, 1, "", "1", benchtable::Bound::exactly(1));
    benchtable::checkedRow(demoRow, demoHeld, LiveChannel::kChannelsPerCustomer, "", "3",
                           benchtable::Bound::exactly(LiveChannel::kChannelsPerCustomer));
}

// Plain connections begun all at once without waiting on any; closed with the object.
class Flood
{
public:
    Flood(quint16 port, int count)
    {
        const sockaddr_in address = loopback(port);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                break;
            m_fds.push_back(fd);
            [[maybe_unused]] const int started =
                ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        }
    }
    ~Flood()
    {
        for (const int fd : m_fds)
            ::close(fd);
    }
    Flood(const Flood &) = delete;
    Flood &operator=(const Flood &) = delete;

    // Waits up to `ms` for the connects, sends `bytes` on each that the system made (the backend may
    // have closed it already); how many it made.
    int sendOnMade(const QByteArray &bytes, int ms)
    {
        std::vector<pollfd> pending;
        for (const int fd : m_fds)
            pending.push_back({fd, POLLOUT, 0});
        int made = 0;
        QElapsedTimer clock;
        clock.start();
        while (!pending.empty() && clock.elapsed() < ms) {
            if (::poll(pending.data(), pending.size(), 50) < 0 && errno != EINTR)
                break;
            std::vector<pollfd> still;
            for (const pollfd &entry : pending) {
                if (entry.revents == 0) {
                    still.push_back({entry.fd, POLLOUT, 0});
                    continue;
                }
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error == 0 || error == ECONNRESET || error == EPIPE)
                    ++made;
                if (error == 0)
                    [[maybe_unused]] const ssize_t sent =
                        ::send(entry.fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
            }
            pending.swap(still);
        }
        return made;
    }

    // How many of the connections are still open on this side (those the backend has not taken yet too).
    int stillOpen() const
    {
        std::vector<pollfd> all;
        for (const int fd : m_fds)
            all.push_back({fd, POLLRDHUP, 0});
        if (::poll(all.data(), all.size(), 0) < 0)
            return -1;
        int open = 0;
        for (const pollfd &entry : all)
            open += (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
        return open;
    }

private:
    std::vector<int> m_fds;
};

// 1,100 connections each send half an upgrade's head and wait, more than the program has
// descriptors; then a normal request over HTTP.
void halfUpgradeRows()
{
    const char *name = "live: 1,100 half upgrades, HTTP answered";
    Backend backend;
    const quint16 livePort = startLimited(backend, name);
    if (livePort == 0)
        return;
    Flood flood(livePort, 1100);
    const int made = flood.sendOnMade("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                      "Connection: Upgrade\r\n",
                                      2000);
    // The backend takes them in (or refuses them) before the request comes.
    QThread::msleep(1000);
    const int open = flood.stillOpen();
    const QByteArray answer =
        statusLine(backend.port, "GET /quorvantel/api/getCountries HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 5000);
    std::fprintf(stderr, "open-files limit %lu: %d of 1,100 half upgrades connected, %d still open at the request\n",
                 static_cast<unsigned long>(kBackendFiles), made, open);
    if (made < int(kBackendFiles)) {
        benchtable::fail(name, "the half upgrades did not outnumber the backend's descriptors");
        return;
    }
    benchtable::checkedRow(name, answer.startsWith("HTTP/1.1 200") ? 1 : 0, 1, "", "1", benchtable::Bound::exactly(1));
}

QByteArray positionReport(const QJsonValue &customerId)
{
    return compact({{QStringLiteral("case_value"), QStringLiteral("2")},
                    {QStringLiteral("customer_id"), customerId},
                    {QStringLiteral("lat"), QStringLiteral("51.500700")},
                    {QStringLiteral("lng"), QStringLiteral("-0.124600")}});
}

// What a row of peak memory sends on Demo's channel, and checks: why what the row rests on did not
// happen (nullptr when it did).
using Drive = const char *(Backend &backend, quint16 livePort, const QJsonValue &customerId, RawChannel &client);

// The program's peak memory over its memory at rest while `drive` sends on Demo's channel, a plain
// socket that never reads unless told (the system taking a few kB for it).
void peakMemoryRow(const char *name, Drive *drive)
{
    Backend backend;
    const quint16 livePort = startLimited(backend, name);
    if (livePort == 0)
        return;
    const SignedIn demo = signIn(backend.port, kDemoLogin);
    RawChannel client(livePort, demo.token, 4096);
    if (!client.isOpen()) {
        benchtable::fail(name, "the channel did not open");
        return;
    }
    waitFor([] { return false; }, 500);
    const double idle = backend.residentMegabytes();
    const char *missing = drive(backend, livePort, demo.customerId, client);
    const double peak = procKilobytes(backend.process.processId(), "VmHWM") / 1024.0;
    std::fprintf(stderr, "idle %.0f MB, peak %.0f MB\n", idle, peak);
    if (missing) {
        benchtable::fail(name, missing);
        return;
    }
    const double bound = LiveSendLimits::Bounds().maxHeldBytes / 1048576.0;
    benchtable::checkedRow(name, peak - idle, bound, "MB", "<= the bound", benchtable::Bound::atMost(bound));
}

// 6,000 messages of 60 kB whose case is unknown, none of the answers read. It counts only when the
// program took all 360 MB, still holds the channel (its error answers stayed within the channel's
// bound), and each message had its error answer, which the client reads at the end.
const char *shortErrors(Backend &backend, quint16 livePort, const QJsonValue &customerId, RawChannel &client)
{
    constexpr int kMessages = 6000;
    const QByteArray message = compact({{QStringLiteral("case_value"), QString(60 * 1024 - 64, QLatin1Char('9'))},
                                        {QStringLiteral("customer_id"), customerId}});
    int sent = 0;
    while (sent < kMessages && client.sendText(message))
        ++sent;
    waitFor([] { return false; }, 2000);
    const bool held = heldconnections::on(backend.process.processId(), livePort).contains(client.localPort());
    const RawChannel::Received answers = client.take(2000);
    std::fprintf(stderr, "live flood: %d of %d messages taken (%.0f MB), channel %s, %d answers of %.2f MB\n", sent,
                 kMessages, client.sent() / 1048576.0, held ? "held" : "let go", answers.messages,
                 answers.bytes / 1048576.0);
    if (sent != kMessages || !held || answers.messages != kMessages)
        return "the 360 MB were not all taken and answered on a channel the backend kept";
    return nullptr;
}

// Twice as many answers as a channel may hold unsent (people near it, below the bound of all
// channels together), none read. It counts only when the program let the channel go (no longer
// held, the program running) after what the client asked for had passed the channel's bound.
const char *pastChannelBound(Backend &backend, quint16 livePort, const QJsonValue &customerId, RawChannel &client)
{
    // The size of one answer, from the first; the people near do not change meanwhile.
    const QByteArray report = positionReport(customerId);
    const RawChannel::Received first = client.sendText(report) ? client.take(500) : RawChannel::Received{};
    if (QJsonDocument::fromJson(first.first).object().value(QStringLiteral("key"))
        != QLatin1String("near_by_customer"))
        return "a position report had no answer";
    const qint64 answerBytes = qint64(first.first.size()) + (first.first.size() < 126 ? 2 : 4);
    const qint64 channelBound = LiveSendLimits::Bounds().maxChannelBytes;
    const qint64 reports = 2 * channelBound / answerBytes;
    qint64 sent = 0;
    while (sent < reports && client.sendText(report))
        ++sent;
    // The backend answers a report in about a millisecond: it passes the bound within seconds.
    const qint64 pid = backend.process.processId();
    const bool letGo =
        waitFor([&] { return !heldconnections::on(pid, livePort).contains(client.localPort()); }, 60000)
        && backend.process.state() == QProcess::Running;
    std::fprintf(stderr, "past a channel's bound: %lld of %lld reports taken, answers of %lld B (%.1f MB asked), "
                         "channel %s\n",
                 static_cast<long long>(sent), static_cast<long long>(reports), static_cast<long long>(answerBytes),
                 double(sent * answerBytes) / 1048576.0, letGo ? "let go" : "held");
    if (!letGo || sent * answerBytes <= channelBound)
        return "the backend did not let the channel go past its bound";
    return nullptr;
}

// 30 rounds: a channel of the demo account with answers it never takes, then three newer ones of the
// account, so that it is put aside; the program's descriptors after, against before. A round counts
// when answers waited in the program's send queue for the old channel before it was put aside, and
// the program still held it once the newest had answered: its close waited on answers beyond what the
// system buffers, which only the close's time limit ends.
void putAsideRow()
{
    const char *name = "live: descriptors left after 30 channels put aside, answers unsent";
    Backend backend;
    const quint16 livePort = startLimited(backend, name);
    if (livePort == 0)
        return;
    const qint64 pid = backend.process.processId();
    const SignedIn demo = signIn(backend.port, kDemoLogin);
    const QByteArray report = positionReport(demo.customerId);
    const qsizetype before = descriptorsOf(backend);
    std::vector<std::unique_ptr<RawChannel>> putAside;
    int rounds = 0;
    for (int round = 0; round < 30; ++round) {
        putAside.push_back(std::make_unique<RawChannel>(livePort, demo.token, 4096));
        RawChannel &old = *putAside.back();
        const quint16 oldPort = old.localPort();
        bool sentAll = old.isOpen();
        // Answers of about 1 MB: more than the system buffers.
        for (int i = 0; i < 600 && sentAll; ++i)
            sentAll = old.sendText(report);
        const bool queued =
            sentAll && waitFor([&] { return heldconnections::on(pid, livePort).value(oldPort).queued > 0; }, 5000);
        int newer = 0;
        std::vector<std::unique_ptr<Channel>> channels;
        for (int i = 0; i < LiveChannel::kChannelsPerCustomer; ++i) {
            channels.push_back(std::make_unique<Channel>(livePort, demo.token));
            channels.back()->settle();
            newer += channels.back()->opened();
        }
        // The newest answering tells that the backend took it in, and so put the old one aside.
        const bool putAsideNow = newer == LiveChannel::kChannelsPerCustomer && channels.back()->isOpen()
            && channels.back()->answers(demo.customerId);
        rounds += queued && putAsideNow && heldconnections::on(pid, livePort).contains(oldPort);
    }
    waitFor([&] { return descriptorsOf(backend) <= before; }, 15000);
    const qsizetype after = descriptorsOf(backend);
    std::fprintf(stderr, "put aside: %d of 30 rounds with answers waiting in the backend, %lld descriptors before, "
                         "%lld after\n",
                 rounds, static_cast<long long>(before), static_cast<long long>(after));
    if (rounds != 30) {
        benchtable::fail(name, "not every channel was put aside with answers waiting in the backend");
        return;
    }
    benchtable::checkedRow(name, double(after - before), 0, "", "0", benchtable::Bound::atMost(0));
}

// Bare connections at the door that send nothing, each opened again once the backend closes it, a
// few at a time so that the backend's queue of connections to take does not overflow (the system
// then drops the newcomers' first packets, and they come a second or more later): how many of them
// the backend holds, and how many it closed before the handshake's time limit could end them (it
// made room for a newcomer).
class BareDoor
{
public:
    BareDoor(quint16 port, int count) : m_port(port), m_bare(size_t(count))
    {
        m_clock.start();
    }
    ~BareDoor()
    {
        for (const Bare &bare : m_bare)
            if (bare.fd >= 0)
                ::close(bare.fd);
    }
    BareDoor(const BareDoor &) = delete;
    BareDoor &operator=(const BareDoor &) = delete;

    // Closes those the backend closed, and opens up to a few of those not open.
    void refill()
    {
        int opened = 0;
        for (Bare &bare : m_bare) {
            if (bare.fd < 0) {
                if (opened++ < kOpenedPerTurn)
                    open(bare);
                continue;
            }
            pollfd entry{bare.fd, POLLRDHUP, 0};
            if (::poll(&entry, 1, 0) <= 0 || (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
                continue;
            // The time limit runs from the backend's taking it, which is after its opening; its timer
            // may fire up to 5% early.
            if (m_clock.elapsed() - bare.openedMs < LiveUpgrades::kHandshakeTimeoutMs * 9 / 10)
                ++m_madeRoom;
            else
                ++m_late;
            ::close(bare.fd);
            bare.fd = -1;
        }
    }
    int madeRoom() const { return m_madeRoom; }
    int late() const { return m_late; }
    // Of them, those the program holds.
    int heldBy(qint64 pid) const
    {
        const auto held = heldconnections::on(pid, m_port);
        int count = 0;
        for (const Bare &bare : m_bare)
            count += bare.fd >= 0 && held.contains(bare.port);
        return count;
    }

private:
    static constexpr int kOpenedPerTurn = 20;
    struct Bare
    {
        int fd = -1;
        quint16 port = 0;
        qint64 openedMs = 0;
    };
    void open(Bare &bare) const
    {
        bare.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(m_port);
        [[maybe_unused]] const int started =
            ::connect(bare.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        bare.port = localPortOf(bare.fd);
        bare.openedMs = m_clock.elapsed();
    }

    quint16 m_port;
    QElapsedTimer m_clock;
    std::vector<Bare> m_bare;
    int m_madeRoom = 0;
    int m_late = 0;
};

// 400 bare connections at the door, each opened again as it is closed, while a signed-in customer
// tries five times a second apart. It counts only when at each try the program held the share's
// places with the flood's connections, and it closed some of them to make room (not only those
// whose handshake's time ran out).
void bareDoorRow()
{
    const char *name = "live: customer's channels of 5 tries, 400 bare connections";
    Backend backend;
    const quint16 livePort = startLimited(backend, name);
    if (livePort == 0)
        return;
    const qint64 pid = backend.process.processId();
    const SignedIn demo = signIn(backend.port, kDemoLogin);
    const int share = ConnectionLimits::liveConnectionsFor(kBackendFiles);
    BareDoor door(livePort, 400);
    QTimer refill;
    QObject::connect(&refill, &QTimer::timeout, [&door] { door.refill(); });
    refill.start(20);
    waitFor([] { return false; }, 2000);
    int channels = 0;
    int full = 0;
    QList<int> heldAtTries;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The customer's last channel may still be closing; then the flood takes its place.
        full += waitFor([&] { return door.heldBy(pid) >= share; }, 1000);
        heldAtTries.append(door.heldBy(pid));
        Channel customer(livePort, demo.token);
        customer.settle();
        channels += customer.isOpen() && customer.answers(demo.customerId);
        waitFor([] { return false; }, 1000);
    }
    refill.stop();
    QByteArray held;
    for (const int count : heldAtTries)
        held += ' ' + QByteArray::number(count);
    std::fprintf(stderr, "bare door: the backend held%s of the flood at the tries (share %d), full at %d of 5 tries; "
                         "closed %d to make room, %d later; %d channels\n",
                 held.constData(), share, full, door.madeRoom(), door.late(), channels);
    if (full != 5 || door.madeRoom() == 0) {
        benchtable::fail(name, "the bare connections did not fill the share, or the backend made no room among them");
        return;
    }
    benchtable::checkedRow(name, channels, 5, "", "5", benchtable::Bound::exactly(5));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // This probe holds more connections than the backend it probes.
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);
    oneAccountRows();
    halfUpgradeRows();
    peakMemoryRow("live: peak memory, 360 MB read, 6,000 error answers unread (MB over idle)", shortErrors);
    peakMemoryRow("live: peak memory, a channel's unsent answers pass its 16 MB (MB over idle)", pastChannelBound);
    putAsideRow();
    bareDoorRow();
    return benchtable::exitCode();
}
