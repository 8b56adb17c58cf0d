#pragma once
// Whether a host is this machine: "localhost" or a loopback address. Plain-text transports (http,
// ws) are allowed only to such hosts, so every check of that rule asks this one question.
#include <QHostAddress>
#include <QString>

namespace platform {

inline bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace platform
