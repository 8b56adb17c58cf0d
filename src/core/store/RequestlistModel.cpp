/*
 * Builds pending-request records. fromRow renders each field with describe and keeps the whole row
 * in request_dict. listFromAnswerData lets BackendAnswerRows scrub the answer's rows, then makes
 * one record per remaining row, in order.
 */
#include "core/store/RequestlistModel.h"

#include "core/net/BackendAnswerRows.h"
#include "platform/foundation/Foundation.h"

#include <utility>

using platform::describe;

std::shared_ptr<RequestlistModel> RequestlistModel::fromRow(const QJsonObject &row)
{
    auto model = std::make_shared<RequestlistModel>();
    model->req_id = describe(row.value(QLatin1String("req_id")));
    model->full_name = describe(row.value(QLatin1String("full_name")));
    model->business_image = describe(row.value(QLatin1String("business_image")));
    model->created_on = describe(row.value(QLatin1String("created_on")));
    model->personal_image = describe(row.value(QLatin1String("personal_image")));
    model->request_seen = describe(row.value(QLatin1String("request_seen")));
    model->connection_type = describe(row.value(QLatin1String("connection_type")));
    model->request_dict = row;
    return model;
}

QList<std::shared_ptr<RequestlistModel>> RequestlistModel::listFromAnswerData(QJsonValue &&data)
{
    // std::exchange moves the list out and leaves the caller's value null, so its parts are not
    // kept twice; "data" that is not an array gives an empty array and no records.
    const QList<QJsonObject> rows =
        BackendAnswerRows::scrubbedRows(std::exchange(data, QJsonValue()).toArray(), QLatin1StringView("req_id"));
    QList<std::shared_ptr<RequestlistModel>> records;
    records.reserve(rows.size());
    for (const QJsonObject &row : rows)
        records.append(fromRow(row));
    return records;
}
