#pragma once
// The location service: follows the device position for the whole application and posts
// "GeoUpdateLocation" on every update.
#include <QGeoCoordinate>
#include <QObject>

class QmMapLocations : public QObject
{
    Q_OBJECT
public:
    static QmMapLocations *sharedInstance();

    // Asks for permission and starts best-accuracy updates.
    void LocationGettingPermission();
    bool isUpdating() const { return m_updating; }

    QGeoCoordinate locationCoordinate2D = QGeoCoordinate(0, 0);

    static void resetForTesting();

private:
    QmMapLocations() = default;
    bool m_updating = false;
};
