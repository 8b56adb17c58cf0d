#pragma once
// Delayed calls on the main run loop. The call is dropped when its context object is gone first.
#include <QObject>
#include <QTimer>
#include <functional>

namespace platform {

inline void dispatchAfter(double seconds, const QObject *context, std::function<void()> work)
{
    QTimer::singleShot(static_cast<int>(seconds * 1000.0), context, std::move(work));
}

} // namespace platform
