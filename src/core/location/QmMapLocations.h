#pragma once
// The location service: follows the device position for the whole application, keeps the newest
// coordinate and the direction of travel, and posts "GeoUpdateLocation" on every update. It also
// offers four queries of a map web service (no screen uses them yet).
#include "platform/services/LocationManager.h"

#include <QGeoCoordinate>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

class QmMapLocations : public QObject, public platform::LocationManagerDelegate
{
    Q_OBJECT
public:
    static QmMapLocations *sharedInstance();

    // Makes a new location manager and starts best-accuracy updates, asking for permission first.
    void LocationGettingPermission();
    bool isUpdating() const { return locationManager && locationManager->isUpdating(); }

    void didUpdateLocations(platform::LocationManager *manager, const QList<platform::Location> &locations) override;
    void didFailWithError(platform::LocationManager *manager, const platform::LocationError &error) override;

    // Initial great-circle bearing in degrees, 0 north, 90 east, in [0, 360).
    static double bearingToLocation(const platform::Location &origin, const platform::Location &destination);

    // Map web-service queries: the completion gets a result, a success flag and a message.
    using Completion = std::function<void(const QJsonValue &result, bool success, const QString &message)>;
    void getSearchingAddressesFromGoogle(const QString &search, const QString &country, const Completion &completion);
    void getLatitudeAndLongitudeFromGoogle(const QString &placeId, const Completion &completion);
    void getAdderssFromGoogle(const QString &latlng, const Completion &completion);
    void GetPolylineSource(const QString &origin, const QString &destination, const Completion &completion);

    QPointer<platform::LocationManager> locationManager;
    QGeoCoordinate locationCoordinate2D = QGeoCoordinate(0, 0);
    QVariantMap locationsBearing;

    static void resetForTesting();

private:
    QmMapLocations() = default;
    void presentDeniedAlert();
    void requestMapService(const QString &pathAndQuery, const QString &failureMessage,
                           const std::function<QJsonValue(const QJsonObject &answer)> &result,
                           const Completion &completion);

    std::optional<platform::Location> oldLocation;
    std::optional<platform::Location> newLocation;
};
