// The local backend program under many connections, as a client on loopback could hold them: many
// connections that each send requests far ahead and read none of the answers (the backend's peak
// memory next to the idle backend), and, under a desktop shell's usual open-files limit, more
// connections than it allows that each send half a head and wait (the backend's processor time
// meanwhile, and the time a normal request takes to be answered). Each row checks its target.
#include "BackendProbe.h"
#include "BenchTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace backendprobe;

// A plain connection that sends what it is given and reads nothing, with a small receive buffer so
// that the system takes in little for it; closed with the object.
class SilentConnection
{
public:
    explicit SilentConnection(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int receiveBuffer = 16 * 1024;
        const timeval connectTimeout{5, 0};
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_open = m_fd >= 0 && ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) == 0
            && ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &connectTimeout, sizeof connectTimeout) == 0
            && ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::fcntl(m_fd, F_SETFL, O_NONBLOCK) == 0;
    }
    ~SilentConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentConnection(const SilentConnection &) = delete;
    SilentConnection &operator=(const SilentConnection &) = delete;

    bool isOpen() const { return m_open; }
    // Sends as much of the bytes as the connection takes now.
    void send(const QByteArray &bytes)
    {
        if (m_open)
            [[maybe_unused]] const ssize_t sent = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }

private:
    int m_fd = -1;
    bool m_open = false;
};

QByteArray getRequest(const QByteArray &path)
{
    return "GET /quorvantel/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// 200 connections each ask for a 17 KB picture 900 times in a row and read nothing: the backend's
// peak memory over 30 s, next to the idle backend.
void unreadAnswerRows()
{
    Backend backend;
    if (!backend.start()) {
        benchtable::fail("backend: peak memory, 200 x 900 unread answers", "the backend did not start");
        return;
    }
    QThread::msleep(300);
    const double idle = backend.residentMegabytes();
    const QByteArray requests = getRequest("business/demo-card.jpg").repeated(900);
    std::vector<std::unique_ptr<SilentConnection>> connections;
    for (int i = 0; i < 200; ++i) {
        connections.push_back(std::make_unique<SilentConnection>(backend.port));
        connections.back()->send(requests);
    }
    double peak = idle;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QThread::msleep(250);
        peak = std::max(peak, backend.residentMegabytes());
    }
    const QByteArray answer = exchange(backend.port, getRequest("api/getCountries"));
    benchtable::checkedRow("backend: peak memory, 200 x 900 unread answers", peak, idle, "MB", "idle+64 MB",
                           benchtable::Bound::atMost(idle + 64));
    benchtable::checkedRow("backend: meanwhile a normal request (1 answered)", answer.isEmpty() ? 0 : 1, 1, "", "1",
                           benchtable::Bound::exactly(1));
}

// Under an open-files limit of 1,024, 1,063 connections that each send half a head and wait: the
// backend's processor share over 3 s, and the time a normal request then takes to be answered.
void openFilesRows()
{
    // This probe needs more descriptors than the backend it probes.
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);
    const rlim_t backendFiles = std::min<rlim_t>(1024, own.rlim_cur / 2);
    const rlim_t holders = backendFiles + 39;

    Backend backend;
    backend.setOpenFilesLimit(backendFiles);
    if (!backend.start()) {
        benchtable::fail("backend: past the open-files limit", "the backend did not start");
        return;
    }
    std::vector<std::unique_ptr<SilentConnection>> connections;
    int opened = 0;
    for (rlim_t i = 0; i < holders; ++i) {
        connections.push_back(std::make_unique<SilentConnection>(backend.port));
        connections.back()->send("GET /quorvantel/api/getCountries HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        opened += connections.back()->isOpen();
    }
    QThread::msleep(1000);
    const double cpuBefore = backend.processorSeconds();
    QElapsedTimer clock;
    clock.start();
    QThread::msleep(3000);
    const double share = (backend.processorSeconds() - cpuBefore) / (double(clock.elapsed()) / 1000);
    clock.restart();
    const QByteArray answer = exchange(backend.port, getRequest("api/getCountries"));
    const double answerMs = answer.isEmpty() ? std::nan("") : double(clock.elapsed());
    std::fprintf(stderr, "open-files limit %lu, %d of %lu connections opened\n", static_cast<unsigned long>(backendFiles),
                 opened, static_cast<unsigned long>(holders));
    benchtable::checkedRow("backend: 1,063 half heads, processor share", share * 100, 0, "%", "<= 5 %",
                           benchtable::Bound::atMost(5));
    benchtable::checkedRow("backend: 1,063 half heads, a normal answer", answerMs, 0, "ms", "<= 1000 ms",
                           benchtable::Bound::atMost(1000));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    unreadAnswerRows();
    openFilesRows();
    return benchtable::exitCode();
}
