#pragma once
// What the backend's time bounds read as now: milliseconds of a steady clock, which setting the wall
// clock does not move. Each bound reads it through a Clock that tests replace with their own.
#include <QtGlobal>

#include <chrono>
#include <functional>

namespace steadyclock {

using Clock = std::function<qint64()>;

inline qint64 milliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace steadyclock
