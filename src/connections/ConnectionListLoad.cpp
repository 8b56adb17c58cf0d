/*
 * Turns the data of a backend answer into a ConnectionListLoad, which holds a count, ids, names
 * and the rows themselves. ofConnectionRecords keeps parsed model records, and ofScrubbedRows
 * keeps JSON rows scrubbed by connection_id. letGoOffMainThread frees old rows on the global
 * thread pool.
 */
#include "connections/ConnectionListLoad.h"

#include "core/net/BackendAnswerRows.h"
#include "core/store/ConnectionsModel.h"
#include "platform/foundation/Foundation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThreadPool>
#include <memory>
#include <utility>

ConnectionListLoad ConnectionListLoad::ofConnectionRecords(QJsonValue &&data)
{
    QList<std::shared_ptr<ConnectionsModel>> records = ConnectionsModel::listFromAnswerData(std::move(data));
    ConnectionListLoad load;
    load.count = records.size();
    load.ids.reserve(records.size());
    for (const auto &record : std::as_const(records)) {
        load.ids.append(record->connection_id());
        load.names.append(record->full_name());
    }
    // ids were reserved to the exact count beforehand; names are trimmed to size afterwards.
    load.names.squeeze();
    load.rows = std::move(records);
    return load;
}

ConnectionListLoad ConnectionListLoad::ofScrubbedRows(QJsonValue &&data)
{
    // std::exchange leaves the caller's data empty before the array is scrubbed.
    QList<QJsonObject> rows = BackendAnswerRows::scrubbedRows(std::exchange(data, QJsonValue()).toArray(),
                                                              QLatin1StringView("connection_id"));
    ConnectionListLoad load;
    load.count = rows.size();
    load.ids.reserve(rows.size());
    for (const QJsonObject &row : std::as_const(rows)) {
        load.ids.append(platform::describe(row.value(QLatin1String("connection_id"))));
        load.names.append(platform::describe(row.value(QLatin1String("full_name"))));
    }
    load.names.squeeze();
    load.rows = std::move(rows);
    return load;
}

void letGoOffMainThread(std::any &&rows)
{
    // An empty any has nothing to release, so no task is started.
    if (!rows.has_value())
        return;
    // The lambda owns the rows, and reset destroys them on a pool thread.
    QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows.reset(); });
}
