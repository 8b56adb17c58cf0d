#include "ConnectionBook.h"

#include "BackendDatabase.h"

namespace {

const QString kRequestColumns =
    QStringLiteral("id, from_customer_id, to_customer_id, connection_type, created_on");

// Connections and requests have the same columns.
template<typename Row>
QList<Row> rowsOf(std::optional<QSqlQuery> query)
{
    QList<Row> rows;
    while (query && query->next())
        rows.append(Row{query->value(0).toLongLong(), query->value(1).toString(), query->value(2).toString(),
                        query->value(3).toInt(),
                        QDateTime::fromMSecsSinceEpoch(query->value(4).toLongLong(), Qt::UTC)});
    return rows;
}

template<typename Row>
std::optional<Row> firstOf(std::optional<QSqlQuery> query)
{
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
    return pendingRequest(a, b) || pendingRequest(b, a);
}

std::optional<ConnectionRequest> ConnectionBook::takeRequest(qint64 id)
{
    std::optional<ConnectionRequest> taken;
    m_db.inTransaction([&] {
        taken = request(id);
        return taken && m_db.run(QStringLiteral("DELETE FROM connection_requests WHERE id = ?"), {id});
    });
    return taken;
}

Connection ConnectionBook::share(const QString &from, const QString &to, int connectionType)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A first share makes the connection; a later one widens it.
    m_db.run(QStringLiteral("INSERT INTO connections (from_customer_id, to_customer_id, connection_type, created_on)"
                            " VALUES (?, ?, ?, ?) ON CONFLICT (from_customer_id, to_customer_id)"
                            " DO UPDATE SET connection_type = connection_type | excluded.connection_type"),
             {from, to, connectionType, now});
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
    return query && query->next() ? query->value(0).toInt() : CardType::None;
}

void ConnectionBook::clear()
{
    m_db.run(QStringLiteral("DELETE FROM connections"));
    m_db.run(QStringLiteral("DELETE FROM connection_requests"));
}
