#include "platform/foundation/ApplicationEnd.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

namespace platform {

namespace {

QList<QPointer<QObject>> &doomed()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

void deleteDoomed()
{
    const QList<QPointer<QObject>> objects = std::exchange(doomed(), {});
    for (const QPointer<QObject> &object : objects)
        delete object.data();
}

} // namespace

void deleteBeforeTheApplicationEnds(QObject *object)
{
    // The application object runs its post routines first thing as it ends, and forgets them;
    // each application object gets the routine once.
    static QPointer<QCoreApplication> registeredWith;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || !object)
        return;
    if (registeredWith != application) {
        registeredWith = application;
        qAddPostRoutine(&deleteDoomed);
    }
    doomed().append(object);
}

} // namespace platform
