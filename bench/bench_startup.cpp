// Start-up: time from process start to the first frame of the first screen, next to an empty Qt
// Widgets window of the same size, in the same run. The parent runs each child many times and
// prints the medians and their ratio. Both children are this binary, so they load the same
// libraries and differ only in what they do before their first frame.
#include "BenchChild.h"
#include "BenchTable.h"
#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// At the first paint, reports the time since the parent started this process (the parent passes
// its clock reading) and ends at once, so tear-down is not counted.
class FirstFrame : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const qint64 spawned = qEnvironmentVariable("QV_BENCH_SPAWNED_NS").toLongLong();
            std::printf("%lld\n", monotonicNs() - spawned);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

int runEmptyWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(platform::Window::kPortraitSize);
    FirstFrame watcher;
    app.installEventFilter(&watcher);
    window.show();
    return app.exec();
}

int runApplication(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvantel"));
    QApplication::setApplicationName(QStringLiteral("Quorvantel"));
    registerMainStoryboard();
    FirstFrame watcher;
    platform::Application &application = platform::Application::shared();
    application.launch(new AppDelegate, QVariantMap(), false);
    // The first screen's views cover the window, so the first paint is theirs.
    app.installEventFilter(&watcher);
    application.window()->show();
    return app.exec();
}

double medianMs(const QString &program, const QString &mode, int runs, const QProcessEnvironment &environment)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QProcessEnvironment childEnvironment = environment;
        childEnvironment.insert(QStringLiteral("QV_BENCH_SPAWNED_NS"), QString::number(monotonicNs()));
        child.setProcessEnvironment(childEnvironment);
        child.start(program, {mode});
        child.waitForFinished(30000);
        bool ok = false;
        const double ns = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok || child.exitCode() != 0) {
            std::fprintf(stderr, "%s run failed: %s\n", qPrintable(mode), child.readAllStandardError().constData());
            continue;
        }
        times.push_back(ns / 1e6);
    }
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--empty-window"))
        return runEmptyWindow(argc, argv);
    if (mode == QLatin1String("--application"))
        return runApplication(argc, argv);

    QCoreApplication parent(argc, argv);
    QTemporaryDir home;
    const QProcessEnvironment environment = benchchild::isolatedEnvironment(home);

    const QString self = QCoreApplication::applicationFilePath();
    const int runs = 21;
    medianMs(self, QStringLiteral("--empty-window"), 3, environment); // warm the file cache
    medianMs(self, QStringLiteral("--application"), 3, environment);
    const double empty = medianMs(self, QStringLiteral("--empty-window"), runs, environment);
    const double application = medianMs(self, QStringLiteral("--application"), runs, environment);
    benchtable::row("start-up to first frame vs empty window", application, empty, "ms", "<= 1.5");
    return 0;
}
