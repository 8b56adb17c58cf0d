// The location service: the update rule and bearing, a replayed track reaching the delegate's
// position texts, and the failure alerts.
#include "app/AppDelegate.h"
#include "core/location/QmMapLocations.h"
#include "platform/ui/AlertController.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/AppHarness.h"

#include <QTest>

using namespace platform;

namespace {
Location at(double latitude, double longitude)
{
    Location location;
    location.coordinate = QGeoCoordinate(latitude, longitude);
    return location;
}
} // namespace

class LocationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initTestEnvironment(); }
    // Runs after every test function. It dismisses any alert still showing, without animation, so
    // the next test's count of visible alerts starts at zero. It terminates a delegate only if one
    // was launched, since the bearing rows never launch one. It resets the shared location service
    // so positions from one test do not feed the next test's bearing.
    void cleanup()
    {
        for (AlertController *alert : AlertController::visibleAlerts())
            alert->dismissViewControllerAnimated(false);
        if (Application::shared().delegate())
            harness::terminate();
        QmMapLocations::resetForTesting();
    }

    // Each row measures from the origin (0,0) to a point one degree away. Degrees count clockwise
    // from north, so a point due west is expected as 270, not -90.
    void bearing_data()
    {
        QTest::addColumn<Location>("to");
        QTest::addColumn<double>("degrees");
        QTest::newRow("north") << at(1, 0) << 0.0;
        QTest::newRow("east along the equator") << at(0, 1) << 90.0;
        QTest::newRow("south") << at(-1, 0) << 180.0;
        QTest::newRow("west, never negative") << at(0, -1) << 270.0;
    }
    void bearing()
    {
        QFETCH(Location, to);
        QFETCH(double, degrees);
        // The 1e-9 slack absorbs floating-point rounding in the bearing formula while still
        // telling apart any two rows.
        QVERIFY(qAbs(QmMapLocations::bearingToLocation(at(0, 0), to) - degrees) < 1e-9);
    }

    // The bearing is read back as text with six decimals. The first update has no earlier
    // position, so it gives 0. The second update delivers (0,0) then (0,1), due east, which gives
    // 90. The third update measures from that previous newest position (0,1) to (0,0), due west,
    // which gives 270. Every call posts GeoUpdateLocation once, so the count reaches three.
    void updatesTakeTheLastTwoPositions()
    {
        QmMapLocations *service = QmMapLocations::sharedInstance();
        QObject observer;
        int posts = 0;
        NotificationCenter::defaultCenter().addObserver(&observer, "GeoUpdateLocation",
                                                        [&](const Notification &) { ++posts; });
        service->didUpdateLocations(nullptr, {at(10, 10)});
        QCOMPARE(service->locationsBearing.value("bearing").toString(), QString("0.000000")); // first: no travel
        QCOMPARE(service->locationCoordinate2D, QGeoCoordinate(10, 10));

        service->didUpdateLocations(nullptr, {at(0, 0), at(0, 1)}); // several at once: the last two
        QCOMPARE(service->locationsBearing.value("bearing").toString(), QString("90.000000"));

        service->didUpdateLocations(nullptr, {at(0, 0)}); // one: from the previous newest
        QCOMPARE(service->locationsBearing.value("bearing").toString(), QString("270.000000"));
        QCOMPARE(posts, 3);
    }

    // The delegate is subscribed by hand, so each update runs locationNotification. The texts are
    // checked by prefix, and the latitude's fractional part must be exactly six digits:
    // "51.500000" splits at the dot into "500000".
    void aReplayedTrackFillsTheDelegatesPositionTexts()
    {
        AppDelegate *delegate = harness::launch();
        NotificationCenter::defaultCenter().addObserver(delegate, "GeoUpdateLocation",
                                                        [delegate](const Notification &) { delegate->locationNotification(); });
        QmMapLocations::sharedInstance()->LocationGettingPermission(); // replays the built-in demo track
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->str_latitude.isEmpty(), 5000);
        QVERIFY(delegate->str_latitude.startsWith("51.50"));
        QVERIFY(delegate->str_longitude.startsWith("-0.12"));
        QCOMPARE(delegate->str_latitude.section('.', 1).size(), 6);
    }

    void deniedAccessOffersSettingsOrClosing()
    {
        harness::launch();
        // The forced Denied answer is cleared again at the end, so later tests do not inherit it.
        LocationManager::resetForTesting(); // forget the answer an earlier run gave
        LocationManager::setAuthorizationAnswerForTesting(LocationManager::Denied);
        QmMapLocations::sharedInstance()->LocationGettingPermission();
        QTRY_COMPARE(AlertController::visibleAlerts().size(), 1);
        AlertController *alert = AlertController::visibleAlerts().first();
        QCOMPARE(alert->title(), QString("Alert!"));
        QCOMPARE(alert->message(), QString("App cannot lanuch without GPS and going to close app!"));
        QCOMPARE(alert->actionTitles(), QStringList({"Cancel", "Yes"}));
        // Cancel must close the alert without quitting, which leaves a live delegate for cleanup
        // to terminate.
        QVERIFY(alert->tapAction("Cancel")); // the settings page; the application keeps running
        QVERIFY(AlertController::visibleAlerts().isEmpty());
        LocationManager::resetForTesting();
    }

    // When no position source can start, the person is told, not left without a position.
    void noPositionSourceShowsTheErrorAlert()
    {
        harness::launch();
        // The chosen source is restored straight after the start attempt, so only this call sees
        // the missing track. QTRY then allows the alert to appear later.
        const QByteArray chosen = qgetenv("QUORVANTEL_LOCATION_SOURCE");
        qputenv("QUORVANTEL_LOCATION_SOURCE", "/nonexistent/track.nmea");
        QmMapLocations::sharedInstance()->LocationGettingPermission();
        qputenv("QUORVANTEL_LOCATION_SOURCE", chosen);
        QTRY_COMPARE(AlertController::visibleAlerts().size(), 1);
        QCOMPARE(AlertController::visibleAlerts().first()->title(), QString("Error"));
        QCOMPARE(AlertController::visibleAlerts().first()->message(),
                 QString("Please check your network connection or that you are not in airplane mode"));
    }

    // A Network error shows one Error alert with a single Ok action. A LocationUnknown error that
    // follows must add no second alert, so the count stays at one.
    void aNetworkErrorOnlyInforms()
    {
        harness::launch();
        QmMapLocations *service = QmMapLocations::sharedInstance();
        service->didFailWithError(nullptr, LocationError{LocationError::Network, QString()});
        QCOMPARE(AlertController::visibleAlerts().size(), 1);
        QCOMPARE(AlertController::visibleAlerts().first()->title(), QString("Error"));
        QCOMPARE(AlertController::visibleAlerts().first()->actionTitles(), QStringList{"Ok"});
        service->didFailWithError(nullptr, LocationError{LocationError::LocationUnknown, QString()});
        QCOMPARE(AlertController::visibleAlerts().size(), 1);
    }
};

QTEST_MAIN(LocationTest)
#include "tst_location.moc"
