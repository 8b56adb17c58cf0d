/*
 * Writes log lines to Qt's debug output and to registered listeners after masking secret key/value
 * pairs in the text, and redacts JSON by replacing the values of listed keys with "***" at any
 * depth. Listeners live in a static map guarded by a static mutex. log() copies the map under the
 * lock and calls the listeners after releasing it, so a listener may add or remove listeners
 * without blocking on the lock. Listener ids start at 1 and are never reused.
 */
#include "platform/DebugLog.h"

#include <QJsonArray>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QtGlobal>

namespace platform {

namespace {

// Saves of contacts log from a worker thread, so the listeners are guarded.
QMap<int, DebugLog::Listener> &listeners()
{
    static QMap<int, DebugLog::Listener> all;
    return all;
}

QMutex &listenersLock()
{
    static QMutex lock;
    return lock;
}

const QSet<QString> &secretKeys()
{
    static const QSet<QString> keys = {
        QStringLiteral("auth_key"),     QStringLiteral("refresh_token"), QStringLiteral("access_token"),
        QStringLiteral("authentication"), QStringLiteral("password"),    QStringLiteral("old_password"),
        QStringLiteral("new_password"), QStringLiteral("confirm_password"), QStringLiteral("otp"),
        QStringLiteral("otp_id"),       QStringLiteral("token"),         QStringLiteral("refresh_url"),
    };
    return keys;
}

// A safety net for free text: "key = value;" / "key":"value" / key=value pairs of a secret key.
QString maskFreeText(QString line)
{
    // Compiled once. Group 1 keeps the key, its optional quotes and the separator. Group 2, either
    // a quoted string or a run up to ; & , whitespace or }, becomes ***. For example,
    // "password=abc;x" becomes "password=***;x".
    static const QRegularExpression pairs(
        QStringLiteral("(\"?(?:auth_key|refresh_token|access_token|authentication|password|old_password|"
                       "new_password|confirm_password|otp|otp_id|token)\"?\\s*[:=]\\s*)(\"[^\"]*\"|[^;&,\\s}]+)"));
    line.replace(pairs, QStringLiteral("\\1***"));
    return line;
}

} // namespace

void DebugLog::log(const QString &line)
{
    const QString safe = maskFreeText(line);
    qDebug().noquote() << safe;
    // The copy is taken under the lock and the calls are made outside it, so slow listeners never
    // hold other threads back.
    QMap<int, Listener> current;
    {
        QMutexLocker locker(&listenersLock());
        current = listeners();
    }
    for (const Listener &listener : current)
        listener(safe);
}

bool DebugLog::isSecretKey(const QString &key)
{
    return secretKeys().contains(key);
}

QJsonValue DebugLog::redacted(const QJsonValue &value)
{
    // Objects go through the overload that checks keys, arrays are rebuilt item by item, and
    // scalars come back unchanged.
    if (value.isObject())
        return redacted(value.toObject());
    if (value.isArray()) {
        QJsonArray copy;
        for (const QJsonValue &item : value.toArray())
            copy.append(redacted(item));
        return copy;
    }
    return value;
}

QJsonObject DebugLog::redacted(const QJsonObject &object)
{
    QJsonObject copy;
    for (auto it = object.begin(); it != object.end(); ++it)
        copy.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(QStringLiteral("***")) : redacted(it.value()));
    return copy;
}

int DebugLog::addListener(Listener listener)
{
    static int nextId = 0;
    QMutexLocker locker(&listenersLock());
    // The counter is pre-incremented, so the first id is 1; it is read back while the lock is
    // still held.
    listeners().insert(++nextId, std::move(listener));
    return nextId;
}

void DebugLog::removeListener(int id)
{
    QMutexLocker locker(&listenersLock());
    listeners().remove(id);
}

} // namespace platform
