// The longest stop of the window while a list of 100,000 rows loads: My Connections, Shared
// Connections and the request list each fetch their answer (served by a thread of this process,
// so that the serving costs the window nothing) until every row is in and the table is drawn.
// A timer that should tick every millisecond records the largest gap between its ticks; that gap
// is the measurement, next to the whole load's time from the request to the drawn rows.
// The same for two bursts over the live channel, in a signed-in child process: 20 messages of
// 5,000 new people nearby each, and 3,000 new requests at once, delivered as the client does.
#include "AnswerServer.h"
#include "BenchChild.h"
#include "BenchTable.h"
#include "SignedInChild.h"
#include "WindowStops.h"
#include "app/AppDelegate.h"
#include "home/HomeVC.h"
#include "connections/ClearLinkVC.h"
#include "connections/RequestsListVC.h"
#include "connections/SharedConnectsVC.h"
#include "core/store/StoreManager.h"
#include "platform/ui/TableView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kRows = 100000;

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
    return benchserver::listAnswer(rows);
}

using windowstops::Stops;

// Opens a screen (its load sends the request) and waits until loaded() holds, then a little more
// for the drawing; the probe ticks all the while.
Stops measureLoad(const std::function<platform::ViewController *()> &open, const std::function<bool()> &loaded)
{
    std::unique_ptr<platform::ViewController> screen;
    const Stops stops = windowstops::measure([&] { screen.reset(open()); }, loaded, windowstops::Start::NotCounted);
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
    benchserver::AnswerServer server({{"getConnections", connectionsAnswer(false)},
                                      {"getSharedConnections", connectionsAnswer(true)},
                                      {"connectionRequests", benchserver::requestsAnswer(kRows)}});
    const quint16 port = server.startListening();
    qputenv("QUORVANTEL_BACKEND_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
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
    return ok ? 0 : 1;
}
