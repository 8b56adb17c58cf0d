#pragma once
// This process's resident memory, for suites that show what a flood leaves behind. Under the
// address sanitizer freed memory is kept aside for a while, so there a suite checks what else it can.
#include <QFile>

#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER
#endif
#endif

namespace harness {

inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

} // namespace harness
