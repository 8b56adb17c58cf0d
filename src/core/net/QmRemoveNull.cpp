#include "core/net/QmRemoveNull.h"

#include "platform/DebugLog.h"

#include <QStringList>

QmRemoveNull &QmRemoveNull::sharedInstance()
{
    static QmRemoveNull instance;
    return instance;
}

bool QmRemoveNull::isNullLike(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return true;
    if (!value.isString())
        return true; // cannot be compared with the null-like texts, so it cannot be kept either
    // One conversion, then the length rules out almost every real text before any comparison.
    const QString text = value.toString();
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
    static const QStringList nullLikeTexts = {QStringLiteral("<nil>"), QStringLiteral("<null>"),
                                              QStringLiteral("NULL"), QStringLiteral("nil"), QStringLiteral("(null)")};
    return nullLikeTexts.contains(value.toString()) ? QJsonValue(replacement) : value;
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
    // Read the original and write into the copy only what changes: the copy then shares its
    // storage until the first replacement, and rows without nulls are never copied at all.
    QJsonObject copy = dictionary;
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        const QJsonValue value = it.value();
        // JSON true and false are numbers to the platform, so they stay too.
        if (value.isArray() || value.isObject() || value.isDouble() || value.isBool())
            continue;
        if (isNullLike(value))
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
