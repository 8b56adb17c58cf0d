#pragma once
// What the card suites share: the signed-in app with a card screen pushed on its navigation
// stack, the requests the backend saw, and the seeded cards changed for a case.
#include "app/AppDelegate.h"
#include "core/store/StoreManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/AppHarness.h"
#include "support/BackendFixture.h"
#include "support/Waiting.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QTest>

namespace cardkit {

inline platform::NavigationController *rootNavigation()
{
    return harness::rootNavigation();
}

// Signs the customer in and starts the app on its home screen.
inline void launchSignedIn(LocalBackend &backend, const QString &customerId)
{
    backendfixture::signIn(backend, customerId);
    // The start-up reads the keyring: the session must be there first.
    QVERIFY(platform::SecureStore::shared().waitForPendingWrites());
    harness::launch();
    QVERIFY(rootNavigation());
    // Shown, as a person sees it: tables build the rows on screen.
    platform::Window *window = platform::Application::shared().window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// Pushes the card scene as the openers do: another person's card with str_type "home".
template<typename Screen>
Screen *pushCard(const QString &scene, const QString &otherCustomerId = QString())
{
    auto *screen = qobject_cast<Screen *>(
        platform::Storyboard::named(QStringLiteral("Main")).instantiateViewControllerWithIdentifier(scene));
    if (!otherCustomerId.isEmpty()) {
        screen->setProperty("str_type", QStringLiteral("home"));
        screen->setProperty("str_share", otherCustomerId);
    }
    rootNavigation()->pushViewController(screen, false);
    return screen;
}

// The query of each request the backend received at the endpoint, in order.
inline QStringList requestsTo(const LocalBackend &backend, const QString &endpoint)
{
    QStringList queries;
    for (const ReceivedRequest &request : backend.requestsTo(endpoint))
        queries << QString::fromLatin1(request.rawQuery);
    return queries;
}

// Waits until the screen's fetch has been answered and shown.
inline bool waitForAnswer(LocalBackend &backend, const QString &endpoint, QWidget *view, int count = 1)
{
    return harness::waitForAnswer(backend, endpoint, view, count);
}

inline int rowHeight(platform::TableView *table, int row)
{
    return table->rectForRowAtIndexPath(platform::IndexPath::forRow(row)).height();
}

inline platform::ViewController *topScreen()
{
    return harness::topScreen();
}

// Every widget the screen holds now: a card of thousands of rows may build only the rows in sight.
inline int widgetCount(platform::ViewController *screen)
{
    return int(screen->view()->findChildren<QWidget *>().size());
}

// Where a box's border does not show, as drawn: at its left and right halfway down, and at its
// foot. Rows that paint over the border make the box look as if it ended above them.
inline QStringList borderGaps(QWidget *box)
{
    const QImage image = box->grab().toImage();
    const int middle = image.height() / 2;
    const auto blank = [&image](int x, int y) { return QColor(image.pixel(x, y)) == QColor(Qt::white); };
    QStringList gaps;
    if (blank(0, middle))
        gaps << QStringLiteral("left");
    if (blank(image.width() - 1, middle))
        gaps << QStringLiteral("right");
    if (blank(image.width() / 2, image.height() - 1))
        gaps << QStringLiteral("foot");
    return gaps;
}

// A list of n entries made by entry(i), for the card of thousands of rows.
template<typename Entry>
QJsonArray manyEntries(int n, Entry entry)
{
    QJsonArray entries;
    for (int i = 0; i < n; ++i)
        entries.append(entry(i));
    return entries;
}

} // namespace cardkit
