#pragma once
// Waiting on what a person would see, for every suite: the screen on top of the root navigation,
// a backend answer a screen has handled, the work the event loop has queued, and a round trip to
// the backend after which what was not sent is known not to have been sent. Each wait is
// bounded and says whether what it waited for came, so a test wraps it in QVERIFY.
#include "LocalBackend.h"
#include "core/net/DataStoreClass.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "support/AppHarness.h"
#include "support/BackendFixture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace harness {

inline platform::NavigationController *rootNavigation()
{
    return qobject_cast<platform::NavigationController *>(rootViewController());
}

// The screen on top of the root navigation; null before there is one.
inline platform::ViewController *topScreen()
{
    platform::NavigationController *navigation = rootNavigation();
    return navigation ? navigation->topViewController() : nullptr;
}

// The top screen of the navigation (the root one unless given) once it is of that kind; null
// when none came in time.
template <typename Screen>
Screen *waitForTop(platform::NavigationController *navigation, int milliseconds = 5000)
{
    Screen *found = nullptr;
    (void)QTest::qWaitFor([&] {
        platform::NavigationController *stack = navigation ? navigation : rootNavigation();
        return stack && (found = qobject_cast<Screen *>(stack->topViewController())) != nullptr;
    }, milliseconds);
    return found;
}

template <typename Screen>
Screen *waitForTop(int milliseconds = 5000)
{
    return waitForTop<Screen>(nullptr, milliseconds);
}

// Runs what the event loop holds now (posted events, zero timers such as a deferred layout pass,
// and what those queue in turn), without waiting for timers due later.
inline void runQueuedWork()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Waits until the backend has received `count` requests at the endpoint and the view's progress
// overlay has gone (or the view itself, as a screen a save pops), then runs the work the answer
// queued (the layout pass after it). False when that did not happen in time.
inline bool waitForAnswer(const LocalBackend &backend, const QString &endpoint, QWidget *view, int count = 1,
                          int milliseconds = 10000)
{
    QPointer<QWidget> shown(view);
    const bool answered = QTest::qWaitFor([&] {
        return backend.requestsTo(endpoint).size() >= count && (!shown || !platform::ProgressHUD::isShown(shown));
    }, milliseconds);
    runQueuedWork();
    return answered;
}

// A request of the test's own ("echo"), sent through the application's URL session and answered,
// after the work the event loop holds has run (a request put off to the next turn goes first).
// The event to wait for where a test checks that something was not sent (or not sent again); it
// adds one "echo" to the backend's journal.
// It proves nothing about requests still unanswered: each request has a connection of its own, so
// the echo can overtake one in flight, and what the application would send on an answer it has not
// handled yet goes out after the echo. Wait first for the answer of every earlier request, as the
// screen shows it.
inline bool backendRoundTrip()
{
    runQueuedWork();
    const backendfixture::Completion done =
        backendfixture::send(DataStoreClass::sharedInstance().gettingURLRequest_GET(QStringLiteral("echo")));
    return done.done && !done.error;
}

} // namespace harness
