// Peak memory of the application at My Connections with 10,000 rows, next to an empty Qt Widgets
// window of the same size, each in a process of its own (this binary in two modes). The rows come
// the way they do in use: the screen fetches them over HTTP from a local backend in this parent
// process, whose list for the signed-in user holds 10,000 people.
#include "BenchChild.h"
#include "BenchTable.h"
#include "LocalBackend.h"
#include "PeakMemory.h"
#include "SignedInChild.h"
#include "connections/ClearLinkVC.h"
#include "core/ui/SceneNavigation.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int kRows = 10000;
const QString kUser = QStringLiteral("101");

// The answer of "getConnections" with the rows of 10,000 people who shared a card with the user,
// of every card type and age, as the backend makes them.
QJsonArray connectionRows()
{
    static const QStringList first{"Anna", "Jörg", "Zoë", "Lee", "Ånna", "Priya", "Tomás", "Maya"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonArray rows;
    for (int i = 0; i < kRows; ++i)
        rows.append(QJsonObject{
            {"connection_id", QString::number(i + 1)},
            {"contact_id", QString::number(20000 + i)},
            {"connection_type", QString::number(1 + i % 3)},
            {"created_on", now.addSecs(-3600 * (i % 2000)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {"full_name", QStringLiteral("%1 Person%2").arg(first.at(i % first.size())).arg(i)},
            {"personal_image", ""},
            {"business_image", ""},
            {"nick_name", QStringLiteral("Nick %1").arg(i)},
            {"professional_name", QStringLiteral("Professional %1").arg(i)},
            {"designation", "Engineer"}});
    return rows;
}

int runConnections(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Signed in with the token the parent's backend issued: the start-up opens the home screen.
    platform::ViewController *home = signedinchild::launch(kUser);
    QPointer<ClearLinkVC> list = home ? qobject_cast<ClearLinkVC *>(pushScene<ClearLinkVC>(home)) : nullptr;
    if (!list) {
        std::fprintf(stderr, "My Connections did not open\n");
        return 1;
    }
    // The screen fetches its rows as it loads; the peak is taken once they are all on screen.
    auto *poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [list, poll] {
        if (list && list->rowCount() == kRows) {
            poll->stop();
            peakmemory::reportPeakSoon();
        }
    });
    poll->start(20);
    QTimer::singleShot(60000, &app, [list] {
        std::fprintf(stderr, "My Connections shows %d rows, not %d\n", list ? list->rowCount() : -1, kRows);
        std::_Exit(1);
    });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--empty-window"))
        return peakmemory::runEmptyWindow(argc, argv);
    if (mode == QLatin1String("--connections"))
        return runConnections(argc, argv);

    QCoreApplication parent(argc, argv);
    // The demo user of the local backend, whose list answers with the 10,000 rows.
    LocalBackend backend;
    const QJsonArray rows = connectionRows();
    backend.addEndpoint(QStringLiteral("getConnections"), QHttpServerRequest::Method::Get, LocalBackend::Access::SignedIn,
                        [&rows](const ReceivedRequest &) { return BackendReply::success(rows, QStringLiteral("Connections")); });
    if (!backend.start()) {
        std::fprintf(stderr, "the local backend did not start: %s\n", qPrintable(backend.errorString()));
        return 1;
    }

    QTemporaryDir home;
    const QProcessEnvironment environment = signedinchild::environmentFor(backend, home, kUser);

    const long empty = peakmemory::childPeak(QStringLiteral("--empty-window"), environment);
    const long withRows = peakmemory::childPeak(QStringLiteral("--connections"), environment);
    benchtable::row("peak memory: My Connections, 10,000 rows", withRows / 1024.0, empty / 1024.0, "MB",
                    "<= 60 MB");
    return withRows > 0 ? 0 : 1;
}
