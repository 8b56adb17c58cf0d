#include "platform/foundation/ApplicationEnd.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

namespace platform {

namespace {

QList<void (*)()> &routines()
{
    static QList<void (*)()> list;
    return list;
}

QList<QPointer<QObject>> &doomed()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

void runRoutines()
{
    for (void (*routine)() : std::exchange(routines(), {}))
        routine();
}

void deleteDoomed()
{
    const QList<QPointer<QObject>> objects = std::exchange(doomed(), {});
    for (const QPointer<QObject> &object : objects)
        delete object.data();
}

} // namespace

void callBeforeTheApplicationEnds(void (*routine)())
{
    // The application object runs its post routines first thing as it ends, and forgets them;
    // each application object gets the one that runs the list once.
    static QPointer<QCoreApplication> registeredWith;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    if (registeredWith != application) {
        registeredWith = application;
        routines().clear();
        qAddPostRoutine(&runRoutines);
    }
    if (!routines().contains(routine))
        routines().append(routine);
}

void deleteBeforeTheApplicationEnds(QObject *object)
{
    if (!object || !QCoreApplication::instance())
        return;
    callBeforeTheApplicationEnds(&deleteDoomed);
    doomed().append(object);
}

} // namespace platform
