// Peak memory of the application at the home screen with 1,000 people near, next to an empty Qt
// Widgets window of the same size, each in a process of its own (this binary in two modes).
#include "BenchChild.h"
#include "BenchTable.h"
#include "PeakMemory.h"
#include "SignedInChild.h"
#include "home/HomeVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Switch.h"

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kPeople = 1000;

int runHomeWithPeople(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A signed-in session: the start-up opens the home screen.
    auto *home = qobject_cast<HomeVC *>(signedinchild::launch(QStringLiteral("101")));
    if (!home) {
        std::fprintf(stderr, "the home screen did not open\n");
        return 1;
    }
    home->switch_controll->setOn(true);
    home->BluetoothOn_Off();

    QJsonArray people;
    for (int id = 1; id <= kPeople; ++id)
        people.append(QJsonObject{{"id", QString::number(1000 + id)},
                                  {"full_name", QStringLiteral("Person %1").arg(id)},
                                  {"nick_name", QStringLiteral("Nick %1").arg(id)},
                                  {"personal_image", ""},
                                  {"business_image", ""},
                                  {"share_type", id % 4},
                                  {"default_profile", 1 + id % 3},
                                  {"connection_type", 0},
                                  {"request_pending", 0},
                                  {"is_shared", 0}});
    const QJsonObject message{{"key", "near_by_customer"},
                              {"response", QJsonObject{{"status", 1}, {"default_profile", 3}, {"customer_info", people}}}};
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("NotificationData"), QVariant(),
                                                                   message.toVariantMap());
    peakmemory::reportPeakSoon();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--empty-window"))
        return peakmemory::runEmptyWindow(argc, argv);
    if (mode == QLatin1String("--home"))
        return runHomeWithPeople(argc, argv);

    QCoreApplication parent(argc, argv);
    QTemporaryDir home;
    QProcessEnvironment environment = benchchild::isolatedEnvironment(home);
    // No backend and no keyring here: the screen is measured, not the network.
    environment.insert(QStringLiteral("QUORVANTEL_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    // The position replays the built-in demo track, as in a local run.
    environment.insert(QStringLiteral("QUORVANTEL_LOCATION_SOURCE"), QStringLiteral(":/location/demo-track.nmea"));

    const long empty = peakmemory::childPeak(QStringLiteral("--empty-window"), environment);
    const long withPeople = peakmemory::childPeak(QStringLiteral("--home"), environment);
    benchtable::row("peak memory: home, 1,000 near vs empty window", withPeople / 1024.0, empty / 1024.0, "MB",
                    "<= 60 MB");
    return 0;
}
