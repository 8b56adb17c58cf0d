#pragma once
// The platform's debug log (NSLog). Secrets never reach it: callers that log a backend answer pass
// it through redacted(), and log() itself masks the secret fields of any JSON text it is given.
#include <QJsonObject>
#include <QString>
#include <functional>

namespace platform {

class DebugLog
{
public:
    // Writes one line to the log (stderr through Qt's message handler) and to the listeners.
    static void log(const QString &line);

    // The object with every secret value (tokens, passwords, one-time passwords, otp ids, refresh
    // URLs) replaced by "***", at any depth.
    static QJsonObject redacted(const QJsonObject &object);
    static QJsonValue redacted(const QJsonValue &value);
    static bool isSecretKey(const QString &key);

    // Tests read what was logged.
    using Listener = std::function<void(const QString &line)>;
    static int addListener(Listener listener);
    static void removeListener(int id);
};

} // namespace platform
