#pragma once
// The rows of a list answer that may become rows that act. A delete or an accept sends the ids of
// the rows, so an entry is kept only when its id is usable: a text that is not null-like or empty,
// or a whole number. An entry that is no object, or whose id is missing, null, a fraction, true or
// false, a list or an object, would become a row whose id reads "(null)" or "{ a = 1; }": it is
// dropped before the rows are made. A repeated id keeps one row, where its first copy stands, with
// the contents of its last, as the nearby merge does.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <optional>

namespace BackendAnswerRows {

// The "%@" text of an id that a row may act with; none for an unusable one.
std::optional<QString> usableId(const QJsonValue &id);

// The objects of the list with a usable id under idKey, each scrubbed (empty-text form), one per id.
// The list is taken, so that its parts go as the rows are made.
QList<QJsonObject> scrubbedRows(QJsonArray &&list, QLatin1StringView idKey);

// Keeps one row per id while rows are made one by one.
class OnePerId
{
public:
    explicit OnePerId(qsizetype expected) { m_at.reserve(expected); }
    // Where the row of the id stands already, or none: then it is to stand at next.
    std::optional<qsizetype> placeOf(const QString &id, qsizetype next);

private:
    QHash<QString, qsizetype> m_at;
};

} // namespace BackendAnswerRows
