#include "core/store/ConnectionsModel.h"

#include "platform/foundation/Foundation.h"

#include <QLatin1StringView>

namespace {

// The row's key of each field, in the order of ConnectionsModel::Field.
constexpr QLatin1StringView kKeys[] = {
    QLatin1StringView("contact_id"),     QLatin1StringView("full_name"),  QLatin1StringView("business_image"),
    QLatin1StringView("personal_image"), QLatin1StringView("created_on"), QLatin1StringView("connection_type"),
    QLatin1StringView("connection_id"),  QLatin1StringView("designation"), QLatin1StringView("professional_name"),
    QLatin1StringView("nick_name"),      QLatin1StringView("is_shared"),
};

} // namespace

ConnectionsModel::ConnectionsModel(const QJsonObject &row)
{
    static_assert(std::size(kKeys) == FieldCount);
    std::array<QString, FieldCount> texts;
    qsizetype length = 0;
    for (int field = 0; field < FieldCount; ++field) {
        texts[field] = platform::describe(row.value(kKeys[field]));
        length += texts[field].size();
    }
    texts_.reserve(length);
    for (int field = 0; field < FieldCount; ++field) {
        texts_.append(texts[field]);
        ends_[field] = int(texts_.size());
    }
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
