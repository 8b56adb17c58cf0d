#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static NotificationCenter *const center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler)
{
    removeObserver(observer, name);
    m_registrations.push_back({observer, name, std::move(handler), ++m_nextSerial});
    // By the time "destroyed" arrives the guard is already null, so this sweeps the dead entries.
    QObject::connect(observer, &QObject::destroyed, [this] { removeObserver(nullptr); });
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name)
{
    std::erase_if(m_registrations, [&](const Registration &r) {
        return r.observer.isNull() || (r.observer == observer && (name.isEmpty() || r.name == name));
    });
}

void NotificationCenter::postNotification(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    const Notification notification{name, object, userInfo};
    // Handlers may add or remove observers (or destroy themselves): walk a snapshot and skip any
    // registration that has gone meanwhile.
    std::vector<quint64> serials;
    for (const Registration &r : m_registrations)
        if (r.name == name)
            serials.push_back(r.serial);
    for (quint64 serial : serials) {
        auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                               [serial](const Registration &r) { return r.serial == serial; });
        if (it == m_registrations.end() || it->observer.isNull())
            continue;
        Handler handler = it->handler;
        handler(notification);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    return static_cast<int>(std::count_if(m_registrations.begin(), m_registrations.end(), [&](const Registration &r) {
        return !r.observer.isNull() && r.name == name;
    }));
}

} // namespace platform
