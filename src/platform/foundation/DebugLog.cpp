#include "platform/foundation/DebugLog.h"

#include "platform/foundation/Foundation.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <limits>

Q_LOGGING_CATEGORY(lcDebugLog, "debuglog", QtInfoMsg)

namespace platform {

namespace {

// Saves of contacts log from a worker thread, so the listeners are guarded; the count lets
// isEnabled() answer without the lock.
QMap<int, DebugLog::Listener> &listeners()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static auto *const all = new QMap<int, DebugLog::Listener>;
    return *all;
}

QMutex &listenersLock()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static auto *const lock = new QMutex;
    return *lock;
}

std::atomic<int> listenerCount{0};
std::atomic<quint64> textsMadeCount{0};

// The secret keys with case and the "_" / "-" word joins dropped.
const QSet<QString> &secretKeys()
{
    static const QSet<QString> keys = {
        QStringLiteral("authkey"),      QStringLiteral("refreshtoken"),    QStringLiteral("accesstoken"),
        QStringLiteral("authentication"), QStringLiteral("authorization"), QStringLiteral("password"),
        QStringLiteral("oldpassword"),  QStringLiteral("newpassword"),     QStringLiteral("confirmpassword"),
        QStringLiteral("otp"),          QStringLiteral("otpid"),           QStringLiteral("token"),
        QStringLiteral("refreshurl"),
    };
    return keys;
}

QString normalisedKey(const QString &key)
{
    QString plain;
    plain.reserve(key.size());
    for (const QChar c : key)
        if (c != QLatin1Char('_') && c != QLatin1Char('-'))
            plain.append(c.toLower());
    return plain;
}

QJsonValue redactedWithin(const QJsonValue &value, int depthLeft);

QJsonObject redactedObject(const QJsonObject &object, int depthLeft)
{
    QJsonObject copy;
    for (auto it = object.begin(); it != object.end(); ++it)
        copy.insert(it.key(), DebugLog::isSecretKey(it.key()) ? QJsonValue(QStringLiteral("***"))
                                                               : redactedWithin(it.value(), depthLeft - 1));
    return copy;
}

// Below depthLeft levels the value is kept as it is: the log cuts it there and never shows it.
QJsonValue redactedWithin(const QJsonValue &value, int depthLeft)
{
    if (depthLeft <= 0)
        return value;
    if (value.isObject())
        return redactedObject(value.toObject(), depthLeft);
    if (value.isArray()) {
        QJsonArray copy;
        for (const QJsonValue &item : value.toArray())
            copy.append(redactedWithin(item, depthLeft - 1));
        return copy;
    }
    return value;
}

} // namespace

bool DebugLog::isEnabled()
{
    return lcDebugLog().isDebugEnabled() || listenerCount.load(std::memory_order_relaxed) > 0;
}

void DebugLog::log(const QString &line)
{
    if (isEnabled())
        write(line);
}

void DebugLog::write(const QString &line)
{
    const QString safe = masked(line);
    qCDebug(lcDebugLog).noquote() << safe;
    QMap<int, Listener> current;
    {
        QMutexLocker locker(&listenersLock());
        current = listeners();
    }
    for (const Listener &listener : current)
        listener(safe);
}

void DebugLog::warning(const QString &line)
{
    // A quiet run stays quiet: with the log off, the category says nothing at all.
    if (!isEnabled())
        return;
    const QString safe = masked(line);
    qCWarning(lcDebugLog).noquote() << safe;
    QMap<int, Listener> current;
    {
        QMutexLocker locker(&listenersLock());
        current = listeners();
    }
    for (const Listener &listener : current)
        listener(safe);
}

void DebugLog::countTextMade()
{
    textsMadeCount.fetch_add(1, std::memory_order_relaxed);
}

quint64 DebugLog::textsMade()
{
    return textsMadeCount.load(std::memory_order_relaxed);
}

QString DebugLog::describe(const QJsonValue &value)
{
    countTextMade();
    return platform::describe(redactedWithin(value, kMaxDepth), kMaxDepth);
}

QString DebugLog::masked(const QString &line)
{
    // "Bearer <credential>" anywhere, then "key = value" / "key":"value" / key=value pairs of a
    // secret key in any case, with or without "_" / "-" between its words.
    static const QRegularExpression bearer(QStringLiteral("\\b(bearer)\\s+[^\\s\"';,&}]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pairs(
        QStringLiteral("(\"?(?:auth[_-]?key|refresh[_-]?token|access[_-]?token|authentication|authorization|"
                       "(?:old[_-]?|new[_-]?|confirm[_-]?)?password|otp[_-]?id|otp|token|refresh[_-]?url)\"?"
                       "\\s*[:=]\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^;&,\\s}\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString safe = line;
    safe.replace(bearer, QStringLiteral("\\1 ***"));
    safe.replace(pairs, QStringLiteral("\\1***"));
    return safe;
}

bool DebugLog::isSecretKey(const QString &key)
{
    return secretKeys().contains(normalisedKey(key));
}

QJsonValue DebugLog::redacted(const QJsonValue &value)
{
    return redactedWithin(value, std::numeric_limits<int>::max());
}

QJsonObject DebugLog::redacted(const QJsonObject &object)
{
    return redactedObject(object, std::numeric_limits<int>::max());
}

int DebugLog::addListener(Listener listener)
{
    static int nextId = 0;
    QMutexLocker locker(&listenersLock());
    listeners().insert(++nextId, std::move(listener));
    listenerCount.store(int(listeners().size()));
    return nextId;
}

void DebugLog::removeListener(int id)
{
    QMutexLocker locker(&listenersLock());
    listeners().remove(id);
    listenerCount.store(int(listeners().size()));
}

} // namespace platform
