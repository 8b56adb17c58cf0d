#pragma once
// The location manager over Qt Positioning, as the phone's: when-in-use authorisation, desired
// accuracy, distance filter, start/stop, and a delegate told of new positions and failures.
//
// Positions come from the platform's default source, or from an NMEA file (or resource) replayed
// at its own pace when one is named. When no source can start (the platform has none, the file
// cannot be read, the source closes), the failure carries LocationError::Network, the phone's code
// for a position service out of reach. A desktop has no permission prompt: the
// answer is "yes" unless the environment variable QV_LOCATION_ACCESS is "denied" or a test says no.
//
// Reports are queued on the main run loop; none arrives after stopUpdatingLocation(). Release a
// manager with deleteLater().
#include <QDateTime>
#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

#include "platform/foundation/WeakDelegate.h"

namespace platform {

class LocationManager;

struct Location
{
    QGeoCoordinate coordinate;
    QDateTime timestamp;
    double course = -1;   // degrees clockwise from north; negative when unknown
};

struct LocationError
{
    enum Code { LocationUnknown = 0, Denied = 1, Network = 2 };
    int code = LocationUnknown;
    QString localizedDescription;
};

class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;
    // The newest position is the last one.
    virtual void didUpdateLocations(LocationManager *manager, const QList<Location> &locations) = 0;
    virtual void didFailWithError(LocationManager *manager, const LocationError &error) = 0;
};

class LocationManager : public QObject
{
    Q_OBJECT
public:
    enum AuthorizationStatus { NotDetermined = 0, Denied = 2, AuthorizedWhenInUse = 4 };
    enum ActivityType { ActivityOther = 1, AutomotiveNavigation = 2, Fitness = 3, OtherNavigation = 4 };
    static constexpr double AccuracyBest = -1;
    static constexpr double DistanceFilterNone = -1;

    explicit LocationManager(QObject *parent = nullptr);
    ~LocationManager() override;

    // Weak, as on the phone: a QObject delegate that goes away is dropped by itself.
    void setDelegate(LocationManagerDelegate *delegate);
    LocationManagerDelegate *delegate() const;

    // The application's standing, shared by every manager.
    static AuthorizationStatus authorizationStatus();
    // Asks once; the answer is at hand when this returns.
    void requestWhenInUseAuthorization();

    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    double desiredAccuracy() const { return m_desiredAccuracy; }
    // Metres the position must move before the next report; 0 or less reports every position.
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }
    double distanceFilter() const { return m_distanceFilter; }
    // A hint for the phone's power saving; a desktop source takes no notice of it.
    void setActivityType(ActivityType type) { m_activityType = type; }
    ActivityType activityType() const { return m_activityType; }

    // An NMEA file to replay instead of the platform's source; "" for the platform's source.
    void setReplayFile(const QString &nmeaPath) { m_replayFile = nmeaPath; }
    QString replayFile() const { return m_replayFile; }

    // Denied: fails with LocationError::Denied. Not yet asked: starts once authorisation is
    // requested and granted.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }

    // Tests set what the person answers to the permission prompt, and forget an earlier answer.
    static void setAuthorizationAnswerForTesting(AuthorizationStatus answer);
    static void resetForTesting();

private:
    void startSource();
    void onPosition(const QGeoPositionInfo &info);
    void fail(int code, const QString &description);
    template<typename Report> void report(Report report);

    QPointer<QGeoPositionInfoSource> m_source;
    WeakDelegate<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy = AccuracyBest;
    double m_distanceFilter = DistanceFilterNone;
    ActivityType m_activityType = ActivityOther;
    QString m_replayFile;
    bool m_updating = false;
    quint64 m_run = 0;   // one per start, so reports of an earlier run are dropped
    QGeoCoordinate m_lastReported;
};

} // namespace platform
