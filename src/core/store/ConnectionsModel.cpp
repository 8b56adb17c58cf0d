#include "core/store/ConnectionsModel.h"

#include "platform/foundation/Foundation.h"

QString ConnectionsModel::text(QLatin1StringView key) const
{
    const QJsonValue value = fields_.value(key);
    if (value.isUndefined() && !builtFromRow_)
        return QStringLiteral("");
    return platform::describe(value);
}
