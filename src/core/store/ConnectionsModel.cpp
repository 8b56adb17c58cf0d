#include "core/store/ConnectionsModel.h"

#include "core/net/BackendAnswerRows.h"
#include "core/net/QmRemoveNull.h"
#include "platform/foundation/Foundation.h"

#include <QHash>
#include <QJsonArray>
#include <QLatin1StringView>
#include <utility>

namespace {

// The row's key of each field, in the order of ConnectionsModel::Field.
constexpr QLatin1StringView kKeys[] = {
    QLatin1StringView("contact_id"),     QLatin1StringView("full_name"),  QLatin1StringView("business_image"),
    QLatin1StringView("personal_image"), QLatin1StringView("created_on"), QLatin1StringView("connection_type"),
    QLatin1StringView("connection_id"),  QLatin1StringView("designation"), QLatin1StringView("professional_name"),
    QLatin1StringView("nick_name"),      QLatin1StringView("is_shared"),
};

} // namespace

template <typename TextOf> void ConnectionsModel::fill(const QJsonObject &row, TextOf textOf)
{
    static_assert(std::size(kKeys) == FieldCount);
    // The fields are gathered in a buffer kept from record to record, so that each field's text
    // goes as soon as it is copied (one short-lived text at a time, not eleven), and the record then
    // takes one text of the exact length.
    static thread_local QString gathered;
    gathered.resize(0);
    // A found value is read where it stands in the row (no value object made and let go for
    // each of the eleven fields of thousands of rows); a missing one reads as undefined.
    const QJsonValue missing(QJsonValue::Undefined);
    for (int field = 0; field < FieldCount; ++field) {
        const auto found = row.constFind(kKeys[field]);
        gathered += found == row.constEnd() ? textOf(Field(field), missing) : textOf(Field(field), *found);
        ends_[field] = int(gathered.size());
    }
    texts_ = QString(gathered.constData(), gathered.size());
}

ConnectionsModel::ConnectionsModel(const QJsonObject &row)
{
    fill(row, [](Field, const auto &value) { return platform::describe(QJsonValue(value)); });
}

ConnectionsModel ConnectionsModel::fromUnscrubbedRow(const QJsonObject &row, bool *usableConnectionId)
{
    ConnectionsModel record;
    record.fill(row, [usableConnectionId](Field field, const auto &value) {
        QString text;
        const QJsonValue::Type type = value.type();
        switch (type) {
        case QJsonValue::Null:
            break;
        case QJsonValue::String:
            text = value.toString();
            if (QmRemoveNull::isNullLikeText(text))
                text = QString();
            break;
        default:
            text = platform::describe(QJsonValue(value));
        }
        if (field == ConnectionId && usableConnectionId)
            *usableConnectionId = type == QJsonValue::String ? !text.isEmpty()
                                                             : BackendAnswerRows::usableId(QJsonValue(value)).has_value();
        return text;
    });
    return record;
}

QList<std::shared_ptr<ConnectionsModel>> ConnectionsModel::listFromAnswerData(QJsonValue &&data)
{
    // The rows are held one by one, the list itself let go: each parsed row then goes as soon as
    // its record is made, and the answer never stays whole beside its records.
    QList<QJsonObject> rows;
    {
        const QJsonArray list = std::exchange(data, QJsonValue()).toArray();
        rows.reserve(list.size());
        for (const QJsonValue &element : list)
            if (element.isObject())
                rows.append(element.toObject());
    }
    QList<std::shared_ptr<ConnectionsModel>> records;
    records.reserve(rows.size());
    // Where each id's record stands, by a view of the id in the record's own text.
    QHash<QStringView, qsizetype> placed;
    placed.reserve(rows.size());
    for (QJsonObject &row : rows) {
        bool usable = false;
        auto record = std::make_shared<ConnectionsModel>(fromUnscrubbedRow(row, &usable));
        row = QJsonObject();
        if (!usable)
            continue;
        const QStringView id = record->textView(ConnectionId);
        const auto found = placed.find(id);
        if (found == placed.end()) {
            placed.insert(id, records.size());
            records.append(std::move(record));
        } else {
            // The later copy takes the place; the key now views the text of the record kept.
            const qsizetype at = found.value();
            placed.erase(found);
            records[at] = std::move(record);
            placed.insert(records.at(at)->textView(ConnectionId), at);
        }
    }
    return records;
}

QStringView ConnectionsModel::textView(Field field) const
{
    const int start = field == 0 ? 0 : ends_[field - 1];
    return QStringView(texts_).sliced(start, ends_[field] - start);
}

QString ConnectionsModel::text(Field field) const
{
    const int start = field == 0 ? 0 : ends_[field - 1];
    if (ends_[field] == start)
        return QStringLiteral("");
    return texts_.sliced(start, ends_[field] - start);
}

void ConnectionsModel::setText(Field field, const QString &value)
{
    const int start = field == 0 ? 0 : ends_[field - 1];
    const int delta = int(value.size()) - (ends_[field] - start);
    texts_.replace(start, ends_[field] - start, value);
    for (int later = field; later < FieldCount; ++later)
        ends_[later] += delta;
}
