#pragma once
// The default notification centre: named notifications with an object and user info, delivered
// synchronously on the posting thread. An observer is forgotten when it is destroyed, and
// registering the same observer for the same name again replaces its handler.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace platform {

struct Notification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    void addObserver(QObject *observer, const QString &name, Handler handler);
    void removeObserver(QObject *observer, const QString &name = QString());
    void postNotification(const QString &name, const QVariant &object = QVariant(),
                          const QVariantMap &userInfo = QVariantMap());
    int observerCount(const QString &name) const;

private:
    struct Registration
    {
        QPointer<QObject> observer;
        QString name;
        Handler handler;
        quint64 serial;
    };
    std::vector<Registration> m_registrations;
    quint64 m_nextSerial = 0;
};

} // namespace platform
