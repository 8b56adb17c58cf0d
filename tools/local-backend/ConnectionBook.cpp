/*
 * Keeps card shares and waiting requests in the connections and connection_requests tables,
 * through BackendDatabase::run, whose empty optional marks a statement that failed. Rows of both
 * tables are turned into structs by one template, since both are read with the same five columns;
 * times are stored as milliseconds since the epoch and read back as UTC. A share is an upsert that
 * ORs the new card bits into the existing row, while setSharedType overwrites them. A failed
 * statement shows up as an empty list, nullopt, 0 or false, never as an error report.
 */
#include "ConnectionBook.h"

#include "BackendDatabase.h"

namespace {

// rowsOf reads the columns by position 0 to 4, so every SELECT must list them in exactly this
// order.
const QString kRequestColumns =
    QStringLiteral("id, from_customer_id, to_customer_id, connection_type, created_on");

// Connections and requests have the same columns.
template<typename Row>
QList<Row> rowsOf(std::optional<QSqlQuery> query)
{
    QList<Row> rows;
    // An empty optional, from a failed run, yields an empty list.
    while (query && query->next())
        rows.append(Row{query->value(0).toLongLong(), query->value(1).toString(), query->value(2).toString(),
                        query->value(3).toInt(),
                        QDateTime::fromMSecsSinceEpoch(query->value(4).toLongLong(), Qt::UTC)});
    return rows;
}

template<typename Row>
std::optional<Row> firstOf(std::optional<QSqlQuery> query)
{
    // Reads every row but keeps the first; pendingRequest limits its query to one row, and the
    // other callers match at most one.
    const QList<Row> rows = rowsOf<Row>(std::move(query));
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
}

} // namespace

QList<Connection> ConnectionBook::connections() const
{
    return rowsOf<Connection>(m_db.run(QStringLiteral("SELECT %1 FROM connections ORDER BY id").arg(kRequestColumns)));
}

QList<ConnectionRequest> ConnectionBook::requests() const
{
    return rowsOf<ConnectionRequest>(
        m_db.run(QStringLiteral("SELECT %1 FROM connection_requests ORDER BY id").arg(kRequestColumns)));
}

ConnectionRequest ConnectionBook::addRequest(const QString &from, const QString &to,
                                             int connectionType)
{
    ConnectionRequest request{0, from, to, connectionType, QDateTime::currentDateTimeUtc()};
    const auto query = m_db.run(QStringLiteral("INSERT INTO connection_requests"
                                               " (from_customer_id, to_customer_id, connection_type, created_on)"
                                               " VALUES (?, ?, ?, ?)"),
                                {from, to, connectionType, request.createdOn.toMSecsSinceEpoch()});
    // When the insert fails, the returned request keeps id 0, which names no stored row.
    if (query)
        request.id = query->lastInsertId().toLongLong();
    return request;
}

std::optional<ConnectionRequest> ConnectionBook::request(qint64 id) const
{
    return firstOf<ConnectionRequest>(
        m_db.run(QStringLiteral("SELECT %1 FROM connection_requests WHERE id = ?").arg(kRequestColumns), {id}));
}

std::optional<ConnectionRequest> ConnectionBook::pendingRequest(const QString &from, const QString &to) const
{
    return firstOf<ConnectionRequest>(
        m_db.run(QStringLiteral("SELECT %1 FROM connection_requests WHERE from_customer_id = ? AND to_customer_id = ?"
                                " ORDER BY id LIMIT 1")
                     .arg(kRequestColumns),
                 {from, to}));
}

bool ConnectionBook::hasPendingRequestBetween(const QString &a, const QString &b) const
{
    // Two queries, one per direction: a request either way counts.
    return pendingRequest(a, b) || pendingRequest(b, a);
}

std::optional<ConnectionRequest> ConnectionBook::takeRequest(qint64 id)
{
    std::optional<ConnectionRequest> taken;
    // The read and the delete share one transaction; when no row has the id, the lambda returns
    // false and nothing is deleted.
    m_db.inTransaction([&] {
        taken = request(id);
        return taken && m_db.run(QStringLiteral("DELETE FROM connection_requests WHERE id = ?"), {id});
    });
    return taken;
}

Connection ConnectionBook::share(const QString &from, const QString &to, int connectionType)
{
    // The same timestamp is stored on insert and used in the fallback below, so both report one
    // time.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A first share makes the connection; a later one widens it.
    m_db.run(QStringLiteral("INSERT INTO connections (from_customer_id, to_customer_id, connection_type, created_on)"
                            " VALUES (?, ?, ?, ?) ON CONFLICT (from_customer_id, to_customer_id)"
                            " DO UPDATE SET connection_type = connection_type | excluded.connection_type"),
             {from, to, connectionType, now});
    // Read back to get the row's id and its widened type, which the upsert does not return.
    const auto connection = firstOf<Connection>(
        m_db.run(QStringLiteral("SELECT %1 FROM connections WHERE from_customer_id = ? AND to_customer_id = ?")
                     .arg(kRequestColumns),
                 {from, to}));
    return connection.value_or(Connection{0, from, to, connectionType, QDateTime::fromMSecsSinceEpoch(now, Qt::UTC)});
}

int ConnectionBook::sharedType(const QString &from, const QString &to) const
{
    auto query = m_db.run(
        QStringLiteral("SELECT connection_type FROM connections WHERE from_customer_id = ? AND to_customer_id = ?"),
        {from, to});
    // No row means nothing shared, so the answer is 0.
    return query && query->next() ? query->value(0).toInt() : CardType::None;
}

QList<Connection> ConnectionBook::receivedBy(const QString &customerId) const
{
    // Rows stored in the same millisecond are ordered by id, so the newest insert still comes
    // first.
    return rowsOf<Connection>(m_db.run(
        QStringLiteral("SELECT %1 FROM connections WHERE to_customer_id = ? ORDER BY created_on DESC, id DESC")
            .arg(kRequestColumns),
        {customerId}));
}

QList<Connection> ConnectionBook::sharedBy(const QString &customerId) const
{
    return rowsOf<Connection>(m_db.run(
        QStringLiteral("SELECT %1 FROM connections WHERE from_customer_id = ? ORDER BY created_on DESC, id DESC")
            .arg(kRequestColumns),
        {customerId}));
}

int ConnectionBook::remove(const QString &customerId, const QList<qint64> &ids, bool received)
{
    // Matching on the customer too means an id of someone else's connection deletes nothing and is
    // not counted.
    const QString statement = received ? QStringLiteral("DELETE FROM connections WHERE id = ? AND to_customer_id = ?")
                                       : QStringLiteral("DELETE FROM connections WHERE id = ? AND from_customer_id = ?");
    int removed = 0;
    m_db.inTransaction([&] {
        for (const qint64 id : ids) {
            auto query = m_db.run(statement, {id, customerId});
            // The loop stops at the first statement that fails.
            if (!query)
                return false;
            removed += query->numRowsAffected();
        }
        return true;
    });
    return removed;
}

int ConnectionBook::removeSince(const QString &customerId, const QDateTime &since)
{
    // The bound is inclusive: a connection made exactly at since is removed.
    auto query = m_db.run(QStringLiteral("DELETE FROM connections WHERE (from_customer_id = ? OR to_customer_id = ?)"
                                         " AND created_on >= ?"),
                          {customerId, customerId, since.toMSecsSinceEpoch()});
    return query ? query->numRowsAffected() : 0;
}

bool ConnectionBook::setSharedType(const QString &from, const QString &to, int connectionType)
{
    // Unlike share, this overwrites the bits: setting a type 3 connection to 1 leaves only the
    // friendly card shared.
    auto query = m_db.run(
        QStringLiteral("UPDATE connections SET connection_type = ? WHERE from_customer_id = ? AND to_customer_id = ?"),
        {connectionType, from, to});
    return query && query->numRowsAffected() > 0;
}

bool ConnectionBook::addAt(const QString &from, const QString &to, int connectionType, const QDateTime &createdOn)
{
    // No conflict clause here, so with the unique pair index a second connection for the same pair
    // fails and returns false.
    return bool(m_db.run(QStringLiteral("INSERT INTO connections (from_customer_id, to_customer_id, connection_type,"
                                        " created_on) VALUES (?, ?, ?, ?)"),
                         {from, to, connectionType, createdOn.toMSecsSinceEpoch()}));
}

void ConnectionBook::clear()
{
    m_db.run(QStringLiteral("DELETE FROM connections"));
    m_db.run(QStringLiteral("DELETE FROM connection_requests"));
}
