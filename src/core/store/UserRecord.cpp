/*
 * Builds the stored user record. QmRemoveNull first scrubs the answer data. withoutSecrets then
 * walks objects and arrays recursively, drops every object key that DebugLog::isSecretKey flags at
 * any depth, and keeps scalars as they are.
 */
#include "core/store/UserRecord.h"

#include "core/net/QmRemoveNull.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Foundation.h"

#include <QJsonArray>

namespace {

// A forward declaration, needed because the object and value overloads call each other.
QJsonValue withoutSecrets(const QJsonValue &value);

QJsonObject withoutSecrets(const QJsonObject &object)
{
    QJsonObject kept;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!platform::DebugLog::isSecretKey(it.key()))
            kept.insert(it.key(), withoutSecrets(it.value()));
    return kept;
}

QJsonValue withoutSecrets(const QJsonValue &value)
{
    if (value.isObject())
        return withoutSecrets(value.toObject());
    if (value.isArray()) {
        QJsonArray kept;
        for (const QJsonValue &item : value.toArray())
            kept.append(withoutSecrets(item));
        return kept;
    }
    return value;
}

} // namespace

QJsonObject userRecordFromAnswerData(const QJsonObject &data)
{
    return withoutSecrets(QmRemoveNull::sharedInstance().filterNullsDictionary(data, true));
}

bool carriesUserRecord(const QJsonObject &data)
{
    const QJsonObject scrubbed = QmRemoveNull::sharedInstance().filterNullsDictionary(data, true);
    const QJsonValue id = scrubbed.value(QLatin1String("customer_id"));
    // The key has to be present and render to non-empty text, so a customer_id that was null and
    // scrubbed to "" counts as no record.
    return !id.isUndefined() && !platform::describe(id).isEmpty();
}
