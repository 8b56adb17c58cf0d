/*
 * A lazily made single instance tracks the device position through a LocationManager, acting as
 * its delegate. LocationGettingPermission replaces any earlier manager and starts updates. Each
 * update stores the newest and previous positions, the bearing between them and the coordinate,
 * then posts "GeoUpdateLocation" for listeners to read locationsBearing. A denied error shows an
 * alert over the top presented screen, and a network error shows one over the root.
 * resetForTesting deletes the instance so the next sharedInstance makes a new one.
 */
#include "core/location/QmMapLocations.h"

#include "core/net/BackendSettings.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/SystemSettings.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QtMath>

using namespace platform;

namespace {
QmMapLocations *&instance()
{
    // Raw pointer: the instance lives until resetForTesting deletes it.
    static QmMapLocations *service = nullptr;
    return service;
}
} // namespace

QmMapLocations *QmMapLocations::sharedInstance()
{
    if (!instance())
        instance() = new QmMapLocations;
    return instance();
}

void QmMapLocations::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

void QmMapLocations::LocationGettingPermission()
{
    if (locationManager) {
        // The old manager is detached and stopped before deletion, so no late update reaches this
        // delegate.
        locationManager->setDelegate(nullptr);
        locationManager->stopUpdatingLocation();
        locationManager->deleteLater();
    }
    locationManager = new LocationManager(this);
    locationManager->setDelegate(this);
    locationManager->setDistanceFilter(0);
    locationManager->setDesiredAccuracy(LocationManager::AccuracyBest);
    locationManager->setActivityType(LocationManager::AutomotiveNavigation);
    Q_INIT_RESOURCE(location); // the built-in demo track a run may choose
    // Positions may be replayed from the source BackendSettings names instead of live readings.
    locationManager->setReplayFile(BackendSettings::locationSource());
    locationManager->requestWhenInUseAuthorization();
    locationManager->startUpdatingLocation();
}

void QmMapLocations::didUpdateLocations(LocationManager *, const QList<Location> &locations)
{
    if (locations.isEmpty())
        return;
    const Location newest = locations.last();
    // On the first update both points are the same, so the bearing is atan2(0, 0) = 0.
    if (!oldLocation)
        oldLocation = newest;
    else if (locations.size() >= 2)
        oldLocation = locations.at(locations.size() - 2);
    else
        oldLocation = newLocation;
    newLocation = newest;

    const double bearing = bearingToLocation(*oldLocation, *newLocation);
    locationCoordinate2D = newLocation->coordinate;
    locationsBearing = {
        {QStringLiteral("new_location"), QVariant::fromValue(newLocation->coordinate)},
        {QStringLiteral("old_location"), QVariant::fromValue(oldLocation->coordinate)},
        {QStringLiteral("bearing"), QString::asprintf("%f", bearing)},
    };
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("GeoUpdateLocation"));
}

double QmMapLocations::bearingToLocation(const Location &origin, const Location &destination)
{
    const double phi1 = origin.coordinate.latitude() * M_PI / 180.0;
    const double lambda1 = origin.coordinate.longitude() * M_PI / 180.0;
    const double phi2 = destination.coordinate.latitude() * M_PI / 180.0;
    const double lambda2 = destination.coordinate.longitude() * M_PI / 180.0;
    const double deltaLambda = lambda2 - lambda1;
    // For example, from (0, 0) to (0, 1) this is atan2(positive, 0), which is pi/2, so the bearing
    // is 90. Negative results such as -90 wrap to 270.
    double theta = std::atan2(std::sin(deltaLambda) * std::cos(phi2),
                              std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(deltaLambda));
    if (theta < 0)
        theta += 2 * M_PI;
    return theta * 180.0 / M_PI;
}

void QmMapLocations::didFailWithError(LocationManager *, const LocationError &error)
{
    // Error codes other than Denied and Network show nothing.
    if (error.code == LocationError::Denied) {
        presentDeniedAlert();
    } else if (error.code == LocationError::Network) {
        auto *alert = new AlertController(QStringLiteral("Error"),
                                          QStringLiteral("Please check your network connection or that you are not in airplane mode"));
        alert->addAction(QStringLiteral("Ok"));
        if (Window *window = Application::shared().window())
            if (ViewController *root = window->rootViewController())
                root->presentViewController(alert, true);
    }
}

void QmMapLocations::presentDeniedAlert()
{
    Window *window = Application::shared().window();
    ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root)
        return;
    // Presents over whatever screen the root is already presenting, if there is one.
    ViewController *presenter = root->presentedViewController() ? root->presentedViewController() : root;
    auto *alert = new AlertController(QStringLiteral("Alert!"),
                                      QStringLiteral("App cannot lanuch without GPS and going to close app!"));
    // As written, "Cancel" opens the system settings and "Yes" exits the application with code 0.
    alert->addAction(QStringLiteral("Cancel"), AlertController::ActionStyle::Default, [] { openSettings(); });
    alert->addAction(QStringLiteral("Yes"), AlertController::ActionStyle::Default, [] { Application::shared().exit(0); });
    presenter->presentViewController(alert, true);
}
