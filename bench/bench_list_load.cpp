// The longest stop of the window while a list of 100,000 rows loads: My Connections, Shared
// Connections and the request list each fetch their answer (served by a thread of this process,
// so that the serving costs the window nothing) until every row is in and the table is drawn.
// A timer that should tick every millisecond records the largest gap between its ticks; that gap
// is the measurement, next to the whole load's time from the request to the drawn rows.
// The same for two bursts over the live channel, in a signed-in child process: 20 messages of
// 5,000 new people nearby each, and 3,000 new requests at once, delivered as the client does.
#include "BenchChild.h"
#include "BenchTable.h"
#include "SignedInChild.h"
#include "app/AppDelegate.h"
#include "home/HomeVC.h"
#include "connections/ClearLinkVC.h"
#include "connections/RequestsListVC.h"
#include "connections/SharedConnectsVC.h"
#include "core/store/StoreManager.h"
#include "platform/ui/TableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kRows = 100000;

QByteArray envelope(const QJsonArray &rows)
{
    return QJsonDocument(QJsonObject{{"status", true}, {"code", 200}, {"message", "List"}, {"data", rows}})
        .toJson(QJsonDocument::Compact);
}

QByteArray connectionsAnswer(bool shared)
{
    static const QStringList first{"Anna", "Jörg", "Zoë", "Lee", "Ånna", "Priya", "Tomás", "Maya"};
    QJsonArray rows;
    for (int i = 0; i < kRows; ++i) {
        QJsonObject row{{"connection_id", QString::number(i + 1)},
                        {"contact_id", QString::number(200000 + i)},
                        {"customer_id", QString::number(200000 + i)},
                        {"connection_type", QString::number(1 + i % 3)},
                        {"created_on", "2026-01-02 03:04:05"},
                        {"full_name", QStringLiteral("%1 Person%2").arg(first.at(i % first.size())).arg(i)},
                        {"personal_image", ""},
                        {"business_image", i % 5 == 0 ? QJsonValue() : QJsonValue("")},
                        {"nick_name", QStringLiteral("Nick %1").arg(i)},
                        {"professional_name", QStringLiteral("Professional %1").arg(i)},
                        {"designation", "Engineer"}};
        if (shared) {
            row.insert("share_type", 1 + i % 3);
            row.insert("is_shared", i % 2);
        }
        rows.append(row);
    }
    return envelope(rows);
}

QByteArray requestsAnswer()
{
    QJsonArray rows;
    for (int i = 0; i < kRows; ++i)
        rows.append(QJsonObject{{"req_id", QString::number(i + 1)},
                                {"request_id", QString::number(i + 1)},
                                {"full_name", QStringLiteral("Requester %1").arg(i)},
                                {"personal_image", ""},
                                {"business_image", ""},
                                {"created_on", "2026-01-02 03:04:05"},
                                {"request_seen", "0"},
                                {"connection_type", "1"}});
    return envelope(rows);
}

// Answers every request with the body made for its endpoint, on a thread of its own.
class AnswerServer : public QThread
{
public:
    explicit AnswerServer(std::map<QByteArray, QByteArray> bodies) : m_bodies(std::move(bodies)) {}
    quint16 port() const { return m_port.load(); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    QByteArray body = "{}";
                    for (const auto &[endpoint, bytes] : m_bodies)
                        if (request->left(request->indexOf("\r\n")).contains("/" + endpoint))
                            body = bytes;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
                    socket->write(body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_port.store(server.serverPort());
        exec();
    }

private:
    std::map<QByteArray, QByteArray> m_bodies;
    std::atomic<quint16> m_port{0};
};

struct Stops
{
    double longestMs = 0;
    double wholeMs = 0;
    bool done = false;
};

// Opens a screen (its load sends the request) and waits until loaded() holds, then a little more
// for the drawing; the probe ticks all the while.
Stops measureLoad(const std::function<platform::ViewController *()> &open, const std::function<bool()> &loaded)
{
    Stops stops;
    QElapsedTimer whole;
    QElapsedTimer sinceTick;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        stops.longestMs = std::max(stops.longestMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    whole.start();
    std::unique_ptr<platform::ViewController> screen(open());
    sinceTick.start();
    probe.start(1);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!stops.done && loaded()) {
            stops.done = true;
            stops.wholeMs = whole.nsecsElapsed() / 1e6;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
        }
    });
    check.start(5);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();
    screen.reset();
    return stops;
}

// Delivers the messages as the channel's client does, each a queued call of its own, all at once,
// and waits until done() holds; the probe ticks all the while.
Stops measureBurst(AppDelegate *delegate, const QStringList &messages, const std::function<bool()> &done)
{
    return measureLoad(
        [&]() -> platform::ViewController * {
            for (const QString &text : messages)
                QMetaObject::invokeMethod(
                    delegate, [delegate, text] { delegate->didReceiveMessageWithString(nullptr, text); },
                    Qt::QueuedConnection);
            return nullptr;
        },
        done);
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

int runBursts(int argc, char **argv)
{
    QApplication app(argc, argv);
    auto *home = qobject_cast<HomeVC *>(signedinchild::launch(QStringLiteral("101")));
    AppDelegate *delegate = AppDelegate::shared();
    if (!home || !delegate) {
        std::fprintf(stderr, "the home screen did not open\n");
        return 1;
    }
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    constexpr int kMessages = 20;
    constexpr int kPeople = 5000;
    QStringList nearby;
    for (int m = 0; m < kMessages; ++m) {
        QJsonArray people;
        for (int p = 0; p < kPeople; ++p) {
            const int id = 100000 + m * kPeople + p;
            people.append(QJsonObject{{"id", id}, {"full_name", QStringLiteral("Near %1").arg(id)},
                                      {"nick_name", "near"}, {"personal_image", ""}, {"share_type", 1},
                                      {"default_profile", 1}, {"connection_type", 0}, {"request_pending", 0},
                                      {"is_shared", 0}});
        }
        nearby << compact({{"key", "near_by_customer"},
                           {"response", QJsonObject{{"customer_info", people}, {"default_profile", 1}, {"message", ""}}}});
    }
    const Stops nearbyStops = measureBurst(delegate, nearby, [home] { return home->temp_array.size() == kMessages * kPeople; });

    constexpr int kRequests = 3000;
    QStringList requests;
    for (int r = 0; r < kRequests; ++r)
        requests << compact({{"key", "new_request"},
                             {"response", QJsonObject{{"data", QJsonObject{{"id", r + 1}, {"request_id", r + 1},
                                                                           {"full_name", QStringLiteral("Asker %1").arg(r)},
                                                                           {"personal_image", ""}}}}}});
    const Stops requestStops = measureBurst(
        delegate, requests, [] { return StoreManager::shared()->global_requests_list.size() == kRequests; });

    bool ok = nearbyStops.done && requestStops.done;
    if (nearbyStops.done)
        benchtable::row("burst: 20 x 5,000 people nearby", nearbyStops.longestMs, nearbyStops.wholeMs, "ms", "<= 250 ms");
    if (requestStops.done)
        benchtable::row("burst: 3,000 new requests", requestStops.longestMs, requestStops.wholeMs, "ms", "<= 250 ms");
    if (!ok)
        std::fprintf(stderr, "a burst was not handled whole\n");
    std::fflush(stdout);
    std::_Exit(ok ? 0 : 1);
}

template <typename Screen> Screen *openScreen()
{
    auto *screen = new Screen;
    screen->view()->resize(375, 667);
    screen->view()->show();
    return screen;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bursts")
        return runBursts(argc, argv);
    QApplication app(argc, argv);
    AnswerServer server({{"getConnections", connectionsAnswer(false)},
                         {"getSharedConnections", connectionsAnswer(true)},
                         {"connectionRequests", requestsAnswer()}});
    server.start();
    while (server.port() == 0)
        QThread::msleep(5);
    qputenv("QUORVANTEL_BACKEND_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(server.port()));
    StoreManager::shared()->global_auth_key = QStringLiteral("bench");

    ClearLinkVC *mine = nullptr;
    const Stops connections = measureLoad([&] { return mine = openScreen<ClearLinkVC>(); },
                                          [&] { return mine->rowCount() == kRows && mine->tbl_list->isVisible(); });
    SharedConnectsVC *shared = nullptr;
    const Stops sharedStops = measureLoad([&] { return shared = openScreen<SharedConnectsVC>(); },
                                          [&] { return shared->rowCount() == kRows && shared->tbl_list->isVisible(); });
    RequestsListVC *requests = nullptr;
    const Stops requestStops = measureLoad([&] { return requests = openScreen<RequestsListVC>(); }, [&] {
        return StoreManager::shared()->Requests_list.size() == kRows && requests->tbl_list->isVisible();
    });

    bool ok = true;
    const auto print = [&ok](const char *name, const Stops &stops) {
        if (!stops.done) {
            std::fprintf(stderr, "%s: the rows never all came\n", name);
            ok = false;
            return;
        }
        benchtable::row(name, stops.longestMs, stops.wholeMs, "ms", "<= 250 ms");
    };
    std::printf("(longest window stop, next to the whole load's time)\n");
    print("load 100,000 rows: My Connections", connections);
    print("load 100,000 rows: Shared Connections", sharedStops);
    print("load 100,000 rows: request list", requestStops);

    // The bursts, in a signed-in application of their own.
    QTemporaryDir childHome;
    QProcessEnvironment environment = benchchild::isolatedEnvironment(childHome);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    environment.insert(QStringLiteral("QUORVANTEL_BACKEND_URL"), qEnvironmentVariable("QUORVANTEL_BACKEND_URL"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bursts")});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        ok = false;
    std::fputs(child.readAllStandardOutput().constData(), stdout);
    std::fflush(stdout);
    server.quit();
    server.wait();
    return ok ? 0 : 1;
}
