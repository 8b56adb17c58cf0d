/*
 * Filters a list answer down to rows that can act. usableId decides whether an id is usable, and
 * OnePerId remembers where each id's row stands. scrubbedRows walks the taken list once, scrubbing
 * each kept object and overwriting the earlier row when an id repeats.
 */
#include "core/net/BackendAnswerRows.h"

#include "core/net/QmRemoveNull.h"
#include "platform/foundation/Foundation.h"

#include <cmath>

namespace BackendAnswerRows {

namespace {
// Whole numbers beyond this are no longer told apart by a double.
constexpr double kLargestWholeId = 9007199254740992.0; // 2^53
}

std::optional<QString> usableId(const QJsonValue &id)
{
    switch (id.type()) {
    case QJsonValue::String: {
        QString text = id.toString();
        if (text.isEmpty() || QmRemoveNull::isNullLikeText(text))
            return std::nullopt;
        return text;
    }
    case QJsonValue::Double: {
        const double value = id.toDouble();
        // A number counts only when finite, whole and within plus or minus 2^53: 42.0 passes,
        // while 42.5 and 1e300 do not.
        if (!std::isfinite(value) || std::trunc(value) != value || std::abs(value) > kLargestWholeId)
            return std::nullopt;
        return platform::describe(id);
    }
    default:
        return std::nullopt;
    }
}

std::optional<qsizetype> OnePerId::placeOf(const QString &id, qsizetype next)
{
    const auto found = m_at.constFind(id);
    if (found != m_at.cend())
        return found.value();
    m_at.insert(id, next);
    return std::nullopt;
}

QList<QJsonObject> scrubbedRows(QJsonArray &&list, QLatin1StringView idKey)
{
    const QmRemoveNull &scrubber = QmRemoveNull::sharedInstance();
    QList<QJsonObject> rows;
    rows.reserve(list.size());
    OnePerId placed(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue element = list.at(i);
        if (!element.isObject())
            continue;
        const QJsonObject row = element.toObject();
        const std::optional<QString> id = usableId(row.value(idKey));
        if (!id)
            continue;
        QJsonObject scrubbed = scrubber.filterNullsDictionary(row, true);
        // For ids a, b, a, the second a finds place 0, so the rows end as [second a, b] and the
        // list keeps its first-seen order.
        if (const auto at = placed.placeOf(*id, rows.size()))
            rows[*at] = std::move(scrubbed);
        else
            rows.append(std::move(scrubbed));
    }
    // The caller's list is emptied, since it was taken by rvalue and its contents are no longer
    // needed.
    list = QJsonArray();
    return rows;
}

} // namespace BackendAnswerRows
