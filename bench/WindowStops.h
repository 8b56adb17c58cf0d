#pragma once
// The longest stop of the window while some work runs: a timer that should tick every
// millisecond records the largest gap between its ticks, from the start of the work until it is
// done and a little longer for the drawing it leaves.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace windowstops {

struct Stops
{
    double longestMs = 0;
    double wholeMs = 0; // from the start until done() held
    bool done = false;
};

// Whether the start's own time (the press that begins the work) is a stop of the window too.
enum class Start { Counted, NotCounted };

// Runs start(), then the event loop until done() holds (at most two minutes) and 300 ms more.
inline Stops measure(const std::function<void()> &start, const std::function<bool()> &done,
                     Start counted = Start::Counted)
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
    if (counted == Start::Counted)
        sinceTick.start();
    start();
    if (counted == Start::NotCounted)
        sinceTick.start();
    probe.start(1);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!stops.done && done()) {
            stops.done = true;
            stops.wholeMs = whole.nsecsElapsed() / 1e6;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
        }
    });
    check.start(5);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();
    return stops;
}

} // namespace windowstops
