#pragma once
// Peak memory of a process at a screen: each child (this binary in a mode of its own) lets its
// screen settle, reports its peak resident size and ends; the empty window of the same size is the
// baseline.
#include "platform/ui/Window.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace peakmemory {

// The peak resident size of this process image, in kB. Not getrusage's maximum: that one carries
// the peak of the parent a child was forked from across exec.
inline long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Lets the screen settle (layout, paint), then reports the peak and ends.
inline void reportPeakSoon()
{
    QTimer::singleShot(500, [] {
        std::printf("%ld\n", peakKilobytes());
        std::fflush(stdout);
        std::_Exit(0);
    });
}

inline int runEmptyWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(platform::Window::kPortraitSize);
    window.show();
    reportPeakSoon();
    return app.exec();
}

// Runs this binary in the mode and gives the peak it reports, in kB (0 when it failed). The event
// loop of this process goes on meanwhile, so a backend it holds keeps answering the child.
inline long childPeak(const QString &mode, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(), {mode});
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    bool ok = false;
    const long peak = child.readAllStandardOutput().trimmed().toLong(&ok);
    if (!ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode), child.readAllStandardError().constData());
    return ok ? peak : 0;
}

} // namespace peakmemory
