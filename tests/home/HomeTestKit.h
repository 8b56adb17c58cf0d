#pragma once
// What the home-screen suites share: the signed-in app on the home screen, its widgets by outlet
// name, channel messages as the delegate posts them, and what the rows show.
#include "app/AppDelegate.h"
#include "core/ui/NamedImage.h"
#include "home/HomeVC.h"
#include "home/NewHomeCell.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "support/AppHarness.h"
#include "support/BackendFixture.h"
#include "support/Waiting.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace homekit {

// The demo position the simulated people stand around.
inline const QString kDemoLat = QStringLiteral("51.500700");
inline const QString kDemoLng = QStringLiteral("-0.124600");

inline platform::NavigationController *rootNavigation()
{
    return harness::rootNavigation();
}

// Signs the customer in and starts the app, which opens on the home screen.
inline HomeVC *launchHome(LocalBackend &backend, const QString &customerId)
{
    backendfixture::signIn(backend, customerId);
    // The launch reads the secure store back: the new tokens have to be there first.
    if (!platform::SecureStore::shared().waitForPendingWrites())
        return nullptr;
    AppDelegate *delegate = harness::launch();
    // The signed-out scene the launch replaced goes now, not at the next wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delegate->setLiveChannelTimingForTesting(0.1, 0.3);
    platform::NavigationController *navigation = rootNavigation();
    return navigation ? qobject_cast<HomeVC *>(navigation->viewControllers().value(0)) : nullptr;
}

// Shown as far as the app goes (the test window itself is never put on screen).
inline bool shown(QWidget *view)
{
    return view && view->isVisibleTo(view->window());
}

inline void flipSwitch(HomeVC *home)
{
    QTest::mouseClick(home->switch_controll, Qt::LeftButton);
}

inline QJsonObject person(const QString &id, const QString &name, const QJsonObject &extra = {})
{
    QJsonObject entry{{"id", id},           {"full_name", name}, {"nick_name", name + " nick"},
                      {"share_type", 0},    {"default_profile", 1}, {"connection_type", 0},
                      {"request_pending", 0}, {"is_shared", 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        entry.insert(it.key(), it.value());
    return entry;
}

// A channel message, posted as the delegate posts it.
inline void postMessage(const QString &key, const QJsonObject &response)
{
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("NotificationData"), QVariant(), QJsonObject{{"key", key}, {"response", response}}.toVariantMap());
}

inline void postNearby(const QList<QJsonObject> &people, int defaultProfile = 3)
{
    QJsonArray list;
    for (const QJsonObject &entry : people)
        list.append(entry);
    postMessage(QStringLiteral("near_by_customer"),
                QJsonObject{{"status", 1}, {"message", "People near you"}, {"default_profile", defaultProfile},
                            {"customer_info", list}});
}

inline NewHomeCell *cellAt(HomeVC *home, int row)
{
    return static_cast<NewHomeCell *>(home->tbl_list->cellForRowAtIndexPath(platform::IndexPath::forRow(row)));
}

// The titles of the rows on screen, top first.
inline QStringList shownTitles(HomeVC *home)
{
    QStringList titles;
    for (const platform::IndexPath &indexPath : home->tbl_list->indexPathsForVisibleRows())
        titles << cellAt(home, indexPath.row)->lbl_title->text();
    return titles;
}

inline QStringList idsOf(const QList<QJsonObject> &people)
{
    QStringList ids;
    for (const QJsonObject &entry : people)
        ids << platform::describe(entry.value("id"));
    return ids;
}

// Clicks the select button of the row on screen, as a person would.
inline void tickRow(HomeVC *home, int row)
{
    NewHomeCell *cell = cellAt(home, row);
    QVERIFY(cell);
    QTest::mouseClick(cell->btn_add, Qt::LeftButton);
}

} // namespace homekit
