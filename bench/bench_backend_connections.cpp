// The local backend program under many connections, as a client on loopback could hold them: many
// connections that each send requests far ahead and read none of the answers (the backend's peak
// memory next to the idle backend), and, under a desktop shell's usual open-files limit, more
// connections than it allows that each send half a head and wait (the backend's processor time
// meanwhile, and the time a normal request takes to be answered); new connections opened at the
// bound of connections, full of connections holding answers they do not take, against below it (the
// backend's processor time per connection, by turns); and a client that takes a large
// picture steadily while connections past the bound are opened, or while others ask and read none
// of their answers past the bound of what all hold together (what it received). Each row checks its
// target, and a row whose probe did not happen as described fails.
#include "BackendProbe.h"
#include "BenchTable.h"
#include "ByTurns.h"
#include "ConnectionLimits.h"
#include "OneProcessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace backendprobe;

// A plain connection that sends what it is given and reads only when asked, with a small receive
// buffer so that the system takes in little for it; closed with the object.
class PlainConnection
{
public:
    explicit PlainConnection(quint16 port, int receiveBuffer = 16 * 1024)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    ~PlainConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PlainConnection(const PlainConnection &) = delete;
    PlainConnection &operator=(const PlainConnection &) = delete;

    bool isOpen() const { return m_open; }
    // Sends as much of the bytes as the connection takes now.
    void send(const QByteArray &bytes)
    {
        if (m_open)
            [[maybe_unused]] const ssize_t sent = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }

    // The backend's side has ended or reset the connection (what arrived before may still wait unread).
    bool ended() const
    {
        pollfd watched{m_fd, POLLRDHUP, 0};
        return !m_open || (::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)));
    }
    // Waits up to the time for bytes to read (or the end); false when none came.
    bool waitReadable(int milliseconds) const
    {
        pollfd watched{m_fd, POLLIN, 0};
        return m_open && ::poll(&watched, 1, milliseconds) == 1;
    }
    // The first answer's status line says 200.
    bool firstAnswerOk() const { return m_start.startsWith("HTTP/1.1 200 "); }

    // Bytes that arrived and were not read yet.
    int waiting() const
    {
        int bytes = 0;
        return m_open && ::ioctl(m_fd, FIONREAD, &bytes) == 0 ? bytes : 0;
    }
    // Reads what has come, up to `most` bytes; false once the backend's side has ended.
    bool take(qint64 most)
    {
        char buffer[64 * 1024];
        qint64 read = 0;
        while (m_open && read < most) {
            const ssize_t n = ::recv(m_fd, buffer, size_t(std::min<qint64>(sizeof buffer, most - read)), 0);
            if (n > 0) {
                if (m_start.size() < 4096)
                    m_start.append(buffer, std::min<qsizetype>(n, 4096 - m_start.size()));
                read += n;
                m_received += n;
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                m_open = false;
            } else if (errno != EINTR) {
                break;
            }
        }
        return m_open;
    }
    qint64 received() const { return m_received; }
    // Of the first answer, the body bytes received.
    qint64 bodyReceived() const
    {
        const qsizetype headEnd = m_start.indexOf("\r\n\r\n");
        return headEnd < 0 ? 0 : m_received - (headEnd + 4);
    }

private:
    int m_fd = -1;
    bool m_open = false;
    qint64 m_received = 0;
    QByteArray m_start; // the first bytes received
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
    std::vector<std::unique_ptr<PlainConnection>> connections;
    int opened = 0;
    for (int i = 0; i < 200; ++i) {
        connections.push_back(std::make_unique<PlainConnection>(backend.port));
        connections.back()->send(requests);
        opened += connections.back()->isOpen();
    }
    double peak = idle;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QThread::msleep(250);
        peak = std::max(peak, backend.residentMegabytes());
    }
    const QByteArray answer = exchange(backend.port, getRequest("api/getCountries"));
    // Only connections that were open and were sent answers they left unread measure anything.
    const auto answered = std::count_if(connections.begin(), connections.end(),
                                        [](const auto &connection) { return connection->waiting() > 0; });
    std::fprintf(stderr, "%d of 200 connections opened, %ld with answers waiting unread\n", opened, long(answered));
    if (opened < 200 || answered < 200)
        peak = std::nan("");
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
    std::vector<std::unique_ptr<PlainConnection>> connections;
    int opened = 0;
    for (rlim_t i = 0; i < holders; ++i) {
        connections.push_back(std::make_unique<PlainConnection>(backend.port));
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
    // The rows name what they measured: fewer connections (a hard limit below 2,048 here) is another row.
    const QByteArray name = QByteArray::number(qulonglong(holders)) + " half heads, limit "
        + QByteArray::number(qulonglong(backendFiles));
    const bool allOpened = rlim_t(opened) == holders;
    benchtable::checkedRow(("backend: " + name + ", processor share").constData(), allOpened ? share * 100 : std::nan(""), 0, "%",
                           "<= 5 %", benchtable::Bound::atMost(5));
    benchtable::checkedRow(("backend: " + name + ", a normal answer").constData(), allOpened ? answerMs : std::nan(""), 0, "ms",
                           "<= 1000 ms", benchtable::Bound::atMost(1000));
}

// An uncompressed PNG of about the size, in the folder; its size, 0 when it could not be written.
qint64 writePicture(const QString &folder, const QString &name, qint64 bytes)
{
    const int side = int(std::sqrt(double(bytes) / 3));
    QImage picture(side, side, QImage::Format_RGB888);
    picture.fill(QColor(40, 120, 200));
    QImageWriter writer(QDir(folder).filePath(name), "png");
    writer.setCompression(0);
    return writer.write(picture) ? QFileInfo(writer.fileName()).size() : 0;
}

// The processor time of another process (all its threads), to the nanosecond, where /proc counts
// whole clock ticks; negative when it cannot be read.
double processorNs(qint64 pid)
{
    clockid_t clock{};
    timespec time{};
    if (::clock_getcpuclockid(pid_t(pid), &clock) != 0 || ::clock_gettime(clock, &time) != 0)
        return -1;
    return double(time.tv_sec) * 1e9 + double(time.tv_nsec);
}

// The descriptors a process holds open now; -1 when they cannot be read.
int openDescriptors(qint64 pid)
{
    DIR *folder = ::opendir(QByteArray("/proc/" + QByteArray::number(pid) + "/fd").constData());
    if (!folder)
        return -1;
    int count = 0;
    while (const dirent *entry = ::readdir(folder))
        count += entry->d_name[0] != '.';
    ::closedir(folder);
    return count;
}

// The bound of connections full of connections that each hold an answer they do not take; new
// connections each fetch a small picture, then ask for an answer they leave unread too (so the
// bound stays full of such connections). The backend's processor time per new connection opened
// at the bound (each takes the place of the one that has taken nothing for longest) against per
// new connection opened below it (the same backend with a turn's worth of connections fewer), by
// turns on one processor. A turn at the bound counts only when the backend holds no more
// descriptors after it than before (each new connection took another's place), and one below it
// only when it holds one more for each; each new connection's fetch must be answered.
void roomAtTheBoundRows()
{
    const char *name = "backend: CPU per connection at the bound vs below";
    // A bound of 2,048 connections, not the real 8,192: each turn of the backend's event loop polls
    // every connection, so there every connection opened costs several times more (below the bound
    // too) and the row would outlast the minute after which the backend closes holders that take
    // nothing. The cost of choosing a connection to close shows at 2,048 as well.
    constexpr rlim_t kBackendFiles = 2795;
    const int bound = ConnectionLimits::httpConnectionsFor(kBackendFiles);
    constexpr int kPerTurn = 50;
    // Holders read into a small buffer, so the system takes little of their answers for them.
    constexpr int kHolderBuffer = 4 * 1024;
    const auto missing = [name](const char *why) {
        std::fprintf(stderr, "row \"%s\": %s\n", name, why);
        byturns::row(name, byturns::Ratio{}, 1e3, "us", "<= 2"); // shows "missing" and fails
    };
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_cur < rlim_t(bound + 64 * kPerTurn)) {
        missing("this process may not open as many connections as the probe needs");
        return;
    }
    QTemporaryDir pictures;
    const qint64 small = writePicture(pictures.path(), QStringLiteral("small.png"), 8 * 1024);
    const qint64 held = writePicture(pictures.path(), QStringLiteral("held.png"), 48 * 1024);
    if (small == 0 || held == 0) {
        missing("the pictures could not be written");
        return;
    }
    // The backend inherits the one processor.
    const benchprocessor::OneProcessor processor;
    Backend backend;
    backend.setOpenFilesLimit(kBackendFiles);
    if (!backend.start({QStringLiteral("--images"), pictures.path()})) {
        missing("the backend did not start");
        return;
    }
    const qint64 pid = backend.process.processId();
    const QByteArray askHeld = getRequest("held.png");
    // Waits for the backend to hold that many descriptors; false when it did not in the time.
    const auto descriptorsReach = [pid](int count, int milliseconds) {
        QElapsedTimer waited;
        waited.start();
        while (openDescriptors(pid) != count) {
            if (waited.elapsed() > milliseconds)
                return false;
            QThread::msleep(5);
        }
        return true;
    };
    QThread::msleep(300);
    const int idleDescriptors = openDescriptors(pid);

    // Fills the bound, a batch at a time so the backend's queue of new connections (50) never overflows.
    std::deque<std::unique_ptr<PlainConnection>> holders;
    QElapsedTimer clock;
    clock.start();
    while (int(holders.size()) < bound) {
        const size_t first = holders.size();
        for (int i = 0; i < 32 && int(holders.size()) < bound; ++i) {
            holders.push_back(std::make_unique<PlainConnection>(backend.port, kHolderBuffer));
            holders.back()->send(askHeld);
        }
        for (size_t i = first; i < holders.size(); ++i)
            holders[i]->waitReadable(5000);
    }
    const double fillSeconds = double(clock.elapsed()) / 1000;
    // Answers of which nothing was taken for this long may make room.
    QThread::msleep(ConnectionLimits::Bounds{}.stalledAfterMs + 500);
    int holding = 0;
    for (const auto &holder : holders)
        holding += holder->waiting() > 0 && holder->waiting() < held && !holder->ended();
    const int fullDescriptors = openDescriptors(pid);
    std::fprintf(stderr, "bound %d: %d connections held, %d of them holding an answer they do not take (filled in %.1f s)\n",
                 bound, fullDescriptors - idleDescriptors, holding, fillSeconds);
    if (holding != bound || fullDescriptors - idleDescriptors != bound) {
        missing("the bound was not full of connections holding answers");
        return;
    }

    // Opens a turn's new connections; the backend's processor time per connection, negative when
    // one was not answered.
    const auto newcomers = [&]() {
        const double start = processorNs(pid);
        bool answered = true;
        for (int i = 0; i < kPerTurn; ++i) {
            auto newcomer = std::make_unique<PlainConnection>(backend.port, kHolderBuffer);
            newcomer->send(getRequest("small.png"));
            while (newcomer->bodyReceived() < small && newcomer->waitReadable(5000) && newcomer->take(1 << 20)) {
            }
            answered = answered && newcomer->firstAnswerOk() && newcomer->bodyReceived() == small;
            // Its next answer is left unread: it holds one like the others, once it has come.
            newcomer->send(askHeld);
            answered = answered && newcomer->waitReadable(5000);
            holders.push_back(std::move(newcomer));
        }
        const double end = processorNs(pid);
        return answered && start >= 0 && end >= start ? (end - start) / kPerTurn : -1.0;
    };
    // (A connection let go for room stays open on this side: what it holds unread keeps the
    // backend's system from ending it. The backend's descriptors tell.)
    int turnsAtBound = 0;
    int turnsBelow = 0;
    const byturns::Run atBound = byturns::timedByEach([&] {
        const double ns = newcomers();
        const bool valid = ns >= 0 && descriptorsReach(fullDescriptors, 1000);
        turnsAtBound += valid;
        return valid ? ns : -1.0;
    });
    const byturns::Run belowBound = byturns::timedByEach([&] {
        // Room for a turn: the newest holders (never the ones let go for room) close.
        for (int i = 0; i < kPerTurn; ++i)
            holders.pop_back();
        const bool room = descriptorsReach(fullDescriptors - kPerTurn, 5000);
        const double ns = newcomers();
        const bool valid = room && ns >= 0 && descriptorsReach(fullDescriptors, 1000);
        turnsBelow += valid;
        return valid ? ns : -1.0;
    });
    byturns::Options options;
    const byturns::Ratio ratio = byturns::measure(atBound, belowBound, options);
    std::fprintf(stderr, "%d connections a turn: %d turns at the bound and %d below it as described, in %.1f s\n",
                 kPerTurn, turnsAtBound, turnsBelow, double(clock.elapsed()) / 1000);
    if (ratio.pairs < options.pairs) {
        missing("not every turn opened its connections at (or below) the bound as described");
        return;
    }
    byturns::row(name, ratio, 1e3, "us", "<= 2", benchtable::Bound::atMost(2));
}

// A client takes a large picture (6.76 MB) 128 KB at a time while, between its reads, other connections are
// opened, each by `another` (which also opens it): the MB it received before the picture was whole or
// its connection was closed, whether every other connection opened, and then how many of them had
// been sent bytes and how many the backend had let go (a connection let go while it holds unread
// bytes stays open on this side: the backend's descriptors tell), and the time it all took.
struct SteadyRead
{
    double receivedMb = std::nan("");
    bool othersOpened = false;
    int othersSent = 0;
    int othersLetGo = 0;
    double seconds = 0;
};
template<typename Open>
SteadyRead readSteadilyWhile(Backend &backend, qint64 pictureBytes, int others, Open another)
{
    const qint64 pid = backend.process.processId();
    const int idleDescriptors = openDescriptors(pid);
    PlainConnection steady(backend.port);
    steady.send(getRequest("large.png"));
    std::vector<std::unique_ptr<PlainConnection>> connections;
    int opened = 0;
    QElapsedTimer clock;
    clock.start();
    bool open = true;
    while ((open && steady.bodyReceived() < pictureBytes) || int(connections.size()) < others) {
        if (clock.elapsed() > 60000)
            break;
        open = open && steady.take(128 * 1024);
        // All of them while the first two thirds of the picture come.
        for (int i = 0; i < (others + 39) / 40 && int(connections.size()) < others; ++i) {
            connections.push_back(another());
            opened += connections.back()->isOpen();
        }
        QThread::msleep(2);
    }
    SteadyRead read{double(steady.bodyReceived()) / (1024 * 1024), opened == others};
    read.seconds = double(clock.elapsed()) / 1000;
    for (const auto &connection : connections)
        read.othersSent += connection->waiting() > 0;
    read.othersLetGo = opened + 1 - (openDescriptors(pid) - idleDescriptors);
    return read;
}

// A client that behaves keeps its connection: (1) under an open-files limit of 1,024, while 800
// connections are opened that send nothing; (2) while 400 connections each ask for a 2 MB picture and
// read none of it, past the bound of what all connections hold together.
void steadyReaderRows()
{
    QTemporaryDir pictures;
    const qint64 large = writePicture(pictures.path(), QStringLiteral("large.png"), 6760 * 1000);
    const qint64 medium = writePicture(pictures.path(), QStringLiteral("medium.png"), 2 * 1024 * 1024);
    const QStringList images{QStringLiteral("--images"), pictures.path()};
    const double largeMb = double(large) / (1024 * 1024);
    char target[32];
    std::snprintf(target, sizeof target, "%.2f MB", largeMb);
    const char *opening = "backend: a large picture taken steadily while 800 idle connections open";
    const char *unread = "backend: a large picture taken steadily while 400 leave 2 MB unread";
    if (large == 0 || medium == 0) {
        benchtable::fail(opening, "the pictures could not be written");
        benchtable::fail(unread, "the pictures could not be written");
        return;
    }
    {
        Backend backend;
        backend.setOpenFilesLimit(1024);
        if (!backend.start(images)) {
            benchtable::fail(opening, "the backend did not start");
        } else {
            const SteadyRead read = readSteadilyWhile(backend, large, 800, [&backend] {
                return std::make_unique<PlainConnection>(backend.port);
            });
            benchtable::checkedRow(opening, read.othersOpened ? read.receivedMb : std::nan(""),
                                   largeMb, "MB", target, benchtable::Bound::atLeast(largeMb));
        }
    }
    Backend backend;
    if (!backend.start(images)) {
        benchtable::fail(unread, "the backend did not start");
        return;
    }
    const SteadyRead read = readSteadilyWhile(backend, large, 400, [&backend] {
        auto connection = std::make_unique<PlainConnection>(backend.port);
        connection->send(getRequest("medium.png"));
        return connection;
    });
    // It measures something only when the 400 were sent their answers (none closed on accept; on a
    // busy machine the bytes bound may let one or two go before their answer starts) and what they
    // left unread passed the bytes bound: some were let go for it, within a time that no other bound
    // closes them in.
    std::fprintf(stderr, "of 400 leaving answers unread: %d were sent bytes, %d let go, in %.1f s\n", read.othersSent,
                 read.othersLetGo, read.seconds);
    const bool measured = read.othersOpened && read.othersSent >= 400 - 400 / 50 && read.othersLetGo > 0
        && read.seconds * 1000 < ConnectionLimits::Bounds{}.sendTimeoutMs;
    benchtable::checkedRow(unread, measured ? read.receivedMb : std::nan(""), largeMb, "MB",
                           target, benchtable::Bound::atLeast(largeMb));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    unreadAnswerRows();
    openFilesRows();
    roomAtTheBoundRows();
    steadyReaderRows();
    return benchtable::exitCode();
}
