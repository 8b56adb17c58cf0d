#include "core/location/QmMapLocations.h"

namespace {
QmMapLocations *&instance()
{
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

void QmMapLocations::LocationGettingPermission()
{
    m_updating = true;
}

void QmMapLocations::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}
