#pragma once
// Work that must be done before the application object starts to go.
//
// A network manager runs its connections on a thread of its own, and that thread delivers events
// through the application object. The application's children are deleted only after it has
// stopped being the application, so a manager among them can have an event delivered in between
// (a crash at the process's end). What is handed over here runs, or is deleted, first, while the
// application object still stands.
#include <QObject>

namespace platform {

// Runs the routine as the current application object begins to end; a routine given again for the
// same application object runs once.
void callBeforeTheApplicationEnds(void (*routine)());

// Deletes the object as the current application object begins to end, unless it is gone by then.
void deleteBeforeTheApplicationEnds(QObject *object);

} // namespace platform
