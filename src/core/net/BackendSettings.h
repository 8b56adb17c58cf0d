#pragma once
// Where the backend lives. Fixed in the build; QUORVANTEL_* environment variables override them
// for tests and local runs. Off the loopback host only https and wss are accepted, so tokens never
// travel in the clear.
#include <QString>
#include <QUrl>

class BackendSettings
{
public:
    static QUrl backendUrl();        // scheme, host and port, no path
    static QString apiBase();        // backend + "/quorvantel/api/"
    static QString imageBase();      // backend + "/quorvantel/"
    static QUrl webSocketUrl();      // ws(s)://host:9913 (no path)
    static QString facebookAppId();      // "" : Facebook Login is off
    // The sign-in provider's addresses: its login dialog, token exchange and Graph base.
    static QUrl facebookAuthorizeUrl();
    static QUrl facebookTokenUrl();
    static QUrl facebookGraphBase();
    static QString locationSource();

    // "" when the settings are usable, else the reason they are refused.
    static QString validationError();
};
