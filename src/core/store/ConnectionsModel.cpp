#include "core/store/ConnectionsModel.h"

#include "core/net/BackendAnswerRows.h"
#include "core/net/QmRemoveNull.h"
#include "platform/foundation/Foundation.h"

#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QJsonArray>
#include <QLatin1StringView>
#include <utility>
#include <vector>

namespace {

// The row's key of each field, in the order of ConnectionsModel::Field.
constexpr QLatin1StringView kKeys[] = {
    QLatin1StringView("contact_id"),     QLatin1StringView("full_name"),  QLatin1StringView("business_image"),
    QLatin1StringView("personal_image"), QLatin1StringView("created_on"), QLatin1StringView("connection_type"),
    QLatin1StringView("connection_id"),  QLatin1StringView("designation"), QLatin1StringView("professional_name"),
    QLatin1StringView("nick_name"),      QLatin1StringView("is_shared"),
};

// The same keys as CBOR values: a row's member is matched to its field by comparing keys where
// they stand in the row, with no text made for either.
const std::array<QCborValue, std::size(kKeys)> &cborKeys()
{
    static const auto keys = [] {
        std::array<QCborValue, std::size(kKeys)> made;
        for (size_t field = 0; field < made.size(); ++field)
            made[field] = QCborValue(QString(kKeys[field]));
        return made;
    }();
    return keys;
}

// Finds where each field's member stands in the row (-1: missing) in one walk over its members.
// The rows of one answer carry the same keys in the same order, so the key seen at each position
// of the row before, and its field, are kept: one comparison then places a member.
void placeMembers(const QJsonObject &row, std::array<qsizetype, std::size(kKeys)> &positionOf)
{
    struct Seen
    {
        QCborValue key;
        int field;
    };
    static thread_local std::vector<Seen> seenAt;
    positionOf.fill(-1);
    // A map over the same members in the same order: its keys can be compared where they stand.
    const QCborMap members = QCborMap::fromJsonObject(row);
    const std::array<QCborValue, std::size(kKeys)> &keys = cborKeys();
    qsizetype position = 0;
    for (auto it = members.constBegin(); it != members.constEnd(); ++it, ++position) {
        const QCborValueConstRef key = (*it).first;
        if (size_t(position) >= seenAt.size())
            seenAt.resize(size_t(position) + 1, Seen{QCborValue(), -1});
        Seen &seen = seenAt[size_t(position)];
        if (!(key == seen.key)) {
            seen.key = QCborValue(key.toString()); // its own copy: no row is kept alive by it
            seen.field = -1;
            for (size_t field = 0; field < keys.size(); ++field) {
                if (key == keys[field]) {
                    seen.field = int(field);
                    break;
                }
            }
        }
        if (seen.field >= 0)
            positionOf[size_t(seen.field)] = position;
    }
}

} // namespace

template <typename TextOf> void ConnectionsModel::fill(const QJsonObject &row, TextOf textOf)
{
    static_assert(std::size(kKeys) == FieldCount);
    // The fields are gathered in a buffer kept from record to record, so that each field's text
    // goes as soon as it is copied (one short-lived text at a time, not eleven), and the record then
    // takes one text of the exact length.
    static thread_local QString gathered;
    gathered.resize(0);
    std::array<qsizetype, FieldCount> positionOf;
    placeMembers(row, positionOf);
    // A found value is read where it stands in the row (no value object made and let go for
    // each of the eleven fields of thousands of rows); a missing one reads as undefined.
    const QJsonValue missing(QJsonValue::Undefined);
    const auto members = row.constBegin();
    for (int field = 0; field < FieldCount; ++field) {
        const qsizetype position = positionOf[size_t(field)];
        gathered += position < 0 ? textOf(Field(field), missing) : textOf(Field(field), *(members + position));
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
