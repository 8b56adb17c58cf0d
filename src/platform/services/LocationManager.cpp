/*
 * Adapts a Qt Positioning source to a delegate-style location manager. Authorisation is
 * process-wide state, settled once from a test answer or the environment. startUpdatingLocation
 * opens a run, and once access is granted startSource builds an NMEA replay source or the platform
 * default and wires its signals to this object. Valid positions pass the distance filter in
 * onPosition; source errors and start failures go through fail. Both then reach report, which
 * queues delivery and drops it if the run changed or updating stopped.
 */
#include "platform/services/LocationManager.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <optional>

namespace platform {

namespace {

// Shared by every manager. It stays NotDetermined until the first request and afterwards changes
// only through resetForTesting.
LocationManager::AuthorizationStatus g_status = LocationManager::NotDetermined;
// When set, it wins over the environment variable in promptAnswer.
std::optional<LocationManager::AuthorizationStatus> g_testAnswer;

LocationManager::AuthorizationStatus promptAnswer()
{
    if (g_testAnswer)
        return *g_testAnswer;
    // The comparison ignores case, so "DENIED" also denies. Any other value, or no variable at
    // all, grants access.
    if (qEnvironmentVariable("QV_LOCATION_ACCESS").compare(QLatin1String("denied"), Qt::CaseInsensitive) == 0)
        return LocationManager::Denied;
    return LocationManager::AuthorizedWhenInUse;
}

} // namespace

LocationManager::LocationManager(QObject *parent) : QObject(parent) {}

LocationManager::~LocationManager()
{
    // Cuts the source's signals to this object, the errorOccurred lambda included, so none of them
    // reaches a manager being torn down.
    if (m_source)
        m_source->disconnect(this);
}

void LocationManager::setDelegate(LocationManagerDelegate *delegate)
{
    m_delegate = delegate;
}

LocationManagerDelegate *LocationManager::delegate() const
{
    return m_delegate.get();
}

LocationManager::AuthorizationStatus LocationManager::authorizationStatus()
{
    return g_status;
}

void LocationManager::requestWhenInUseAuthorization()
{
    // Asks only once. A later call leaves a Denied or granted answer as it is.
    if (g_status != NotDetermined)
        return;
    g_status = promptAnswer();
    // A startUpdatingLocation made while NotDetermined left m_updating true with no source; this
    // picks up that waiting start.
    if (!m_updating)
        return;
    if (g_status == AuthorizedWhenInUse)
        startSource();
    else
        fail(LocationError::Denied, QStringLiteral("Location access is denied."));
}

void LocationManager::startUpdatingLocation()
{
    if (m_updating)
        return;
    m_updating = true;
    // A new run number makes reports still queued from an earlier run drop. The cleared coordinate
    // means the first fix of this run always passes the distance filter.
    ++m_run;
    m_lastReported = QGeoCoordinate();
    // NotDetermined starts nothing here; requestWhenInUseAuthorization does it later.
    if (g_status == Denied)
        fail(LocationError::Denied, QStringLiteral("Location access is denied."));
    else if (g_status == AuthorizedWhenInUse)
        startSource();
}

void LocationManager::stopUpdatingLocation()
{
    m_updating = false;
    // Bumping the run drops reports already queued. The source is deleted later rather than at
    // once, and the QPointer clears itself when that happens.
    ++m_run;
    if (m_source) {
        m_source->disconnect(this);
        m_source->stopUpdates();
        m_source->deleteLater();
    }
}

void LocationManager::startSource()
{
    QGeoPositionInfoSource *source = nullptr;
    if (!m_replayFile.isEmpty()) {
        auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
        // The file is a child of nmea, so deleting nmea also deletes the file.
        auto *file = new QFile(m_replayFile, nmea);
        if (!file->open(QIODevice::ReadOnly)) {
            // The reason is read before the delete, because the file goes away with nmea.
            const QString reason = file->errorString();
            delete nmea;
            fail(LocationError::Network,
                 QStringLiteral("Cannot read the position replay %1: %2").arg(m_replayFile, reason));
            return;
        }
        nmea->setDevice(file);
        source = nmea;
    } else {
        // This is null when the platform offers no position plugin, which the check below turns
        // into a Network failure.
        source = QGeoPositionInfoSource::createDefaultSource(this);
    }
    if (!source) {
        fail(LocationError::Network, QStringLiteral("No position source is available."));
        return;
    }
    m_source = source;
    // Every positioning method is allowed whatever m_desiredAccuracy says.
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &LocationManager::onPosition);
    // AccessError maps to Denied, closed or unknown sources to Network, and anything else, such as
    // an update timeout, to LocationUnknown. None of these stops updating.
    connect(source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
        switch (error) {
        case QGeoPositionInfoSource::NoError:
            return;
        case QGeoPositionInfoSource::AccessError:
            fail(LocationError::Denied, QStringLiteral("Location access is denied."));
            return;
        case QGeoPositionInfoSource::ClosedError:
        case QGeoPositionInfoSource::UnknownSourceError:
            fail(LocationError::Network, QStringLiteral("The position source is not available."));
            return;
        default:
            fail(LocationError::LocationUnknown, QStringLiteral("The position is unknown at the moment."));
        }
    });
    source->startUpdates();
}

void LocationManager::onPosition(const QGeoPositionInfo &info)
{
    const QGeoCoordinate coordinate = info.coordinate();
    if (!coordinate.isValid())
        return;
    // With a 10 m filter, a fix 6 m from the last reported one is dropped, while one 12 m away is
    // reported and becomes the new reference. The default of -1 reports every valid fix.
    if (m_distanceFilter > 0 && m_lastReported.isValid() && m_lastReported.distanceTo(coordinate) < m_distanceFilter)
        return;
    m_lastReported = coordinate;
    // A course of -1 means unknown and is kept when the fix carries no Direction.
    Location location{coordinate, info.timestamp(), -1};
    if (info.hasAttribute(QGeoPositionInfo::Direction))
        location.course = info.attribute(QGeoPositionInfo::Direction);
    report([this, location](LocationManagerDelegate *d) { d->didUpdateLocations(this, {location}); });
}

void LocationManager::fail(int code, const QString &description)
{
    const LocationError error{code, description};
    report([this, error](LocationManagerDelegate *d) { d->didFailWithError(this, error); });
}

template<typename Report> void LocationManager::report(Report report)
{
    // Dropped when the run that made it has been stopped (or restarted) meanwhile.
    const quint64 run = m_run;
    // Delivery is queued even on the main thread, so the delegate never runs inside start, stop or
    // a source signal. A report queued in run 3 is dropped once stop moves m_run to 4. The
    // delegate is looked up at delivery, so one that went away meanwhile gets nothing.
    QMetaObject::invokeMethod(this, [this, run, report] {
        if (run != m_run || !m_updating)
            return;
        if (LocationManagerDelegate *d = delegate())
            report(d);
    }, Qt::QueuedConnection);
}

// This only affects a prompt not yet answered; a settled status stays until resetForTesting.
void LocationManager::setAuthorizationAnswerForTesting(AuthorizationStatus answer)
{
    g_testAnswer = answer;
}

void LocationManager::resetForTesting()
{
    g_status = NotDetermined;
    g_testAnswer.reset();
}

} // namespace platform
