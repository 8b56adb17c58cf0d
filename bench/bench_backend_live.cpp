// The local backend program's live channel under a desktop shell's usual open-files limit of 1,024
// (240 places on the channel): the demo account opens 400 channels, then Asha opens one (whether
// hers is held and answers, and how many of the demo account's are held); and more half-begun
// upgrades than the program has descriptors, while a normal request is made over HTTP. Each row
// checks its target, and fails when what it rests on did not happen.
#include "BackendProbe.h"
#include "BenchTable.h"
#include "LiveChannel.h"

#include <QCoreApplication>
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

// The program under the open-files limit, with its live channel on `livePort`.
bool startLimited(Backend &backend, quint16 livePort)
{
    backend.setOpenFilesLimit(kBackendFiles);
    return livePort != 0 && backend.start({QStringLiteral("--ws-port"), QString::number(livePort)});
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
    const quint16 livePort = freePort();
    if (!startLimited(backend, livePort)) {
        benchtable::fail(ashaRow, "the backend did not start");
        return;
    }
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
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    const quint16 livePort = freePort();
    if (!startLimited(backend, livePort)) {
        benchtable::fail(name, "the backend did not start");
        return;
    }
    Flood flood(livePort, 1100);
    const int made = flood.sendOnMade("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                      "Connection: Upgrade\r\n",
                                      2000);
    // The backend takes them in (or refuses them) before the request comes.
    QThread::msleep(1000);
    const int open = flood.stillOpen();
    const QByteArray answer =
        exchange(backend.port, "GET /quorvantel/api/getCountries HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 5000);
    std::fprintf(stderr, "open-files limit %lu: %d of 1,100 half upgrades connected, %d still open at the request\n",
                 static_cast<unsigned long>(kBackendFiles), made, open);
    if (made < int(kBackendFiles)) {
        benchtable::fail(name, "the half upgrades did not outnumber the backend's descriptors");
        return;
    }
    benchtable::checkedRow(name, answer.isEmpty() ? 0 : 1, 1, "", "1", benchtable::Bound::exactly(1));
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
    return benchtable::exitCode();
}
