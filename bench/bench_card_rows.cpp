// A card of 20,000 entries on each of the four card screens: the Business Card (work experience),
// the Friendly Card (hobbies and gender interests), and the two editors opened from them. Each
// screen opens in a signed-in process of its own (this binary in a mode), its card fetched over
// HTTP from a local backend in this parent process, as in use. The child reports the longest stop
// of its window from the opening until the rows are drawn (a timer that should tick every
// millisecond records the largest gap between its ticks) and its peak memory; the same screen
// with the demo user's own small card is the baseline, so the difference is what the 20,000
// entries add.
#include "BenchChild.h"
#include "BenchTable.h"
#include "LocalBackend.h"
#include "PeakMemory.h"
#include "SignedInChild.h"
#include "cards/BusinessCardVC.h"
#include "cards/EditBusinessCardVC.h"
#include "cards/EditPersonalCardVC.h"
#include "cards/FriendlyCardVC.h"
#include "core/ui/SceneNavigation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

constexpr int kEntries = 20000;
const QString kUser = QStringLiteral("101");

// One screen under measure: what comes before it (an editor opens from its card, fetched first),
// how it opens, and how many rows it has once its card is in.
struct Screen
{
    const char *mode;
    const char *name;
    std::function<platform::ViewController *(platform::ViewController *home)> prepare;
    std::function<platform::ViewController *(platform::ViewController *from)> open;
    std::function<int(platform::ViewController *screen)> rows;
};

// Waits, with the event loop running, until done() holds (false after a minute).
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

platform::ViewController *itself(platform::ViewController *home)
{
    return home;
}

// The card, its answer in: its Edit opens the editor on it.
template<typename Card>
platform::ViewController *fetchedCard(platform::ViewController *home)
{
    QPointer<Card> card = qobject_cast<Card *>(pushScene<Card>(home));
    if (!card || !waitUntil([&] { return !card || card->btn_edit->isEnabled(); }))
        return nullptr;
    return card;
}

template<typename Card>
platform::ViewController *editorOf(platform::ViewController *card)
{
    static_cast<Card *>(card)->btn_edit->click();
    return card->navigationController()->topViewController();
}

const QList<Screen> &screens()
{
    static const QList<Screen> list{
        {"--business", "Business Card", itself, [](platform::ViewController *home) { return pushScene<BusinessCardVC>(home); },
         [](platform::ViewController *screen) { return static_cast<BusinessCardVC *>(screen)->tbl_list->numberOfRowsInSection(0); }},
        {"--friendly", "Friendly Card", itself, [](platform::ViewController *home) { return pushScene<FriendlyCardVC>(home); },
         [](platform::ViewController *screen) { return static_cast<FriendlyCardVC *>(screen)->hobby_tbl_list->numberOfRowsInSection(0); }},
        {"--edit-business", "Business Card editor", fetchedCard<BusinessCardVC>, editorOf<BusinessCardVC>,
         [](platform::ViewController *screen) { return static_cast<EditBusinessCardVC *>(screen)->tbl_list->numberOfRowsInSection(0); }},
        {"--edit-personal", "Friendly Card editor", fetchedCard<FriendlyCardVC>, editorOf<FriendlyCardVC>,
         [](platform::ViewController *screen) { return static_cast<EditPersonalCardVC *>(screen)->tbl_list->numberOfRowsInSection(0); }},
    };
    return list;
}

// The child: opens the screen, measures the window's longest stop until its rows are in and drawn,
// and prints it with the peak memory.
int runScreen(int argc, char *argv[], const Screen &screen, int expectedRows)
{
    QApplication app(argc, argv);
    platform::ViewController *home = signedinchild::launch(kUser);
    platform::ViewController *from = home ? screen.prepare(home) : nullptr;
    if (!from) {
        std::fprintf(stderr, "%s: the screen it opens from did not open\n", screen.name);
        return 1;
    }
    // The start-up's own work done before the measure.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    double longestMs = 0;
    QElapsedTimer sinceTick;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestMs = std::max(longestMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    probe.start(1);
    QPointer<platform::ViewController> shown = screen.open(from);
    // Once the rows are in: a card screen's table is filled after its answer, which comes later.
    if (!shown || !waitUntil([&] { return !shown || screen.rows(shown) == expectedRows; }) || !shown) {
        std::fprintf(stderr, "%s never showed its %d rows\n", screen.name, expectedRows);
        return 1;
    }
    // The rows drawn, and whatever the screen does after.
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    std::printf("%.2f %ld\n", longestMs, peakmemory::peakKilobytes());
    std::fflush(stdout);
    std::_Exit(0);
}

struct ChildResult
{
    double longestMs = 0;
    double peakMB = 0;
    bool ok = false;
};

ChildResult runChild(const Screen &screen, int expectedRows, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(screen.mode), QString::number(expectedRows)});
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    ChildResult result;
    if (fields.size() == 2) {
        result.longestMs = fields.at(0).toDouble(&result.ok);
        result.peakMB = fields.at(1).toDouble() / 1024.0;
    }
    return result;
}

QJsonArray experience(int n)
{
    QJsonArray rows;
    for (int i = 0; i < n; ++i)
        rows.append(QJsonObject{{"company_name", QStringLiteral("Company %1").arg(i)},
                                {"designation", QStringLiteral("Engineer")},
                                {"duration", QString::number(1 + i % 30)}});
    return rows;
}

QJsonArray hobbies(int n)
{
    QJsonArray rows;
    for (int i = 0; i < n; ++i)
        rows.append(QStringLiteral("Hobby %1").arg(i));
    return rows;
}

QJsonArray genderInterests(int n)
{
    QJsonArray ids;
    for (int i = 0; i < n; ++i)
        ids.append(1 + i % 10);
    return ids;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Screen &screen : screens())
        if (mode == QLatin1String(screen.mode))
            return runScreen(argc, argv, screen, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : kEntries);

    QCoreApplication parent(argc, argv);
    LocalBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "the local backend did not start: %s\n", qPrintable(backend.errorString()));
        return 1;
    }
    Account &demo = *backend.state().accountById(kUser);
    const QJsonObject ownPersonal = demo.personalCard;
    const QJsonObject ownBusiness = demo.businessCard;
    QJsonObject bigPersonal = ownPersonal;
    bigPersonal.insert(QStringLiteral("hobbies"), hobbies(kEntries));
    bigPersonal.insert(QStringLiteral("gender_interests"), genderInterests(kEntries));
    QJsonObject bigBusiness = ownBusiness;
    bigBusiness.insert(QStringLiteral("experience"), experience(kEntries));
    // The entries each baseline screen shows: the demo user's own.
    const int ownRows[] = {int(ownBusiness.value(QStringLiteral("experience")).toArray().size()),
                           int(ownPersonal.value(QStringLiteral("hobbies")).toArray().size())};

    QTemporaryDir home;
    const QProcessEnvironment environment = signedinchild::environmentFor(backend, home, kUser);

    std::printf("(20,000 entries: longest window stop next to the demo card's; peak memory next to the demo card's)\n");
    bool ok = true;
    for (const Screen &screen : screens()) {
        const bool business = QByteArray(screen.mode).contains("business");
        const auto serve = [&](bool big) {
            demo.personalCard = big ? bigPersonal : ownPersonal;
            demo.businessCard = big ? bigBusiness : ownBusiness;
            backend.state().saveAccount(demo);
        };
        serve(false);
        const ChildResult small = runChild(screen, ownRows[business ? 0 : 1], environment);
        serve(true);
        const ChildResult big = runChild(screen, kEntries, environment);
        if (!small.ok || !big.ok) {
            std::fprintf(stderr, "%s: a run failed\n", screen.name);
            ok = false;
            continue;
        }
        const std::string stopName = std::string("card of 20,000: stop, ") + screen.name;
        const std::string memoryName = std::string("card of 20,000: memory, ") + screen.name;
        benchtable::row(stopName.c_str(), big.longestMs, small.longestMs, "ms", "<= 250 ms");
        benchtable::row(memoryName.c_str(), big.peakMB, small.peakMB, "MB", "+64 MB max");
    }
    return ok ? 0 : 1;
}
