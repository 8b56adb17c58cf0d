#include "core/net/QmRemoveNull.h"

#include "platform/foundation/DebugLog.h"


QmRemoveNull &QmRemoveNull::sharedInstance()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static QmRemoveNull *const instance = new QmRemoveNull;
    return *instance;
}

bool QmRemoveNull::isNullLikeText(const QString &text)
{
    // The length rules out almost every real text before any comparison.
    if (text.size() < 3 || text.size() > 6)
        return false;
    return text == QLatin1String("<nil>") || text == QLatin1String("<null>") || text == QLatin1String("NULL")
           || text == QLatin1String("nil") || text == QLatin1String("(null)");
}

QJsonValue QmRemoveNull::replaceIfNullLike(const QJsonValue &value, const QString &replacement) const
{
    if (value.isNull() || value.isUndefined())
        return replacement;
    if (!value.isString()) {
        // Only texts can be compared with the null-like texts; anything else cannot be kept.
        platform::DebugLog::log(QStringLiteral("Exception :value of type %1 is not a text").arg(value.type()));
        return replacement;
    }
    return isNullLikeText(value.toString()) ? QJsonValue(replacement) : value;
}

QJsonValue QmRemoveNull::filterNullsString(const QJsonValue &value) const
{
    return replaceIfNullLike(value, QStringLiteral("NA"));
}

QJsonValue QmRemoveNull::filterNullsString_Empty(const QJsonValue &value) const
{
    return replaceIfNullLike(value, QStringLiteral(""));
}

QJsonObject QmRemoveNull::filterNullsDictionary(const QJsonObject &dictionary, bool empty) const
{
    // Read the original in place and write into the copy only what changes: the copy then shares
    // its storage until the first replacement, and rows without nulls are never copied at all.
    QJsonObject copy = dictionary;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        const QJsonValueConstRef value = it.value();
        bool nullLike = false;
        switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            nullLike = true;
            break;
        case QJsonValue::String:
            nullLike = isNullLikeText(value.toString());
            break;
        default: // lists, objects and numbers stay; JSON true and false are numbers to the platform
            break;
        }
        if (nullLike)
            copy.insert(it.key(), empty ? QStringLiteral("") : QStringLiteral("NA"));
    }
    return copy;
}

std::optional<QJsonObject> QmRemoveNull::filterNullsDictionary(const std::optional<QJsonObject> &dictionary,
                                                               bool empty) const
{
    if (!dictionary)
        return std::nullopt;
    return filterNullsDictionary(*dictionary, empty);
}

QJsonArray QmRemoveNull::filterNullsArray(const QJsonArray &list) const
{
    QJsonArray copy;
    for (const QJsonValue &element : list) {
        if (element.isDouble() || element.isBool()) {
            platform::DebugLog::log(QStringLiteral("Number...."));
            copy.append(element);
        } else {
            copy.append(filterNullsString(element));
        }
    }
    return copy;
}
