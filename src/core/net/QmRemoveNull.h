#pragma once
// Replaces null-like values at the top level of backend dictionaries with a plain text, so that
// screens can show and test fields without special cases. Stateless.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>

class QmRemoveNull
{
public:
    static QmRemoveNull &sharedInstance();

    // A copy in which every top-level value that is not a list, object or number and is null-like
    // becomes "" (empty) or "NA"; nested containers are left as they are. No dictionary in, none out.
    QJsonObject filterNullsDictionary(const QJsonObject &dictionary, bool empty) const;
    std::optional<QJsonObject> filterNullsDictionary(const std::optional<QJsonObject> &dictionary, bool empty) const;
    QJsonValue filterNullsString(const QJsonValue &value) const;         // the value or "NA"
    QJsonValue filterNullsString_Empty(const QJsonValue &value) const;   // the value or ""
    QJsonArray filterNullsArray(const QJsonArray &list) const;

    // One of the null-like texts ("<nil>", "<null>", "NULL", "nil", "(null)").
    static bool isNullLikeText(const QString &text);

private:
    QmRemoveNull() = default;
    QJsonValue replaceIfNullLike(const QJsonValue &value, const QString &replacement) const;
};
