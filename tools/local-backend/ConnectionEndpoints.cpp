// The connection lists' endpoints: the people who shared a card with the caller and those the
// caller shared with; deleting one, several or those of a period; changing the cards shared.
#include "Endpoints.h"
#include "LocalBackend.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

// More ids than any list on a phone holds is refused rather than worked through.
constexpr int kMaxIds = 10000;

// Renders a time in UTC to the second, dropping milliseconds, so a moment 10.75 seconds into a
// minute shows as ":10" whatever the zone of the value passed in.
QString timeText(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The row of a connection, showing the other person's name, cards and photos.
QJsonObject rowOf(const BackendState &state, const Connection &connection, const QString &otherId)
{
    // Numeric fields go out as text, so connection id 42 becomes "42" in the row.
    QJsonObject row{{QStringLiteral("connection_id"), QString::number(connection.id)},
                    {QStringLiteral("connection_type"), QString::number(connection.connectionType)},
                    {QStringLiteral("created_on"), timeText(connection.createdOn)}};
    // Every text is present, "" when the person has none.
    const Account *other = state.accountById(otherId);
    // When the other account is not found, all three sources are empty objects, so the row still
    // carries every key, each as "".
    const QJsonObject record = other ? other->record : QJsonObject();
    const QJsonObject personal = other ? other->personalProfile() : QJsonObject();
    const QJsonObject business = other ? other->businessProfile() : QJsonObject();
    // Any value that is not a string, such as a number, null or an absent key, becomes "" rather
    // than being converted.
    const auto text = [](const QJsonObject &from, const char *key) {
        const QJsonValue value = from.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    for (const char *key : {"full_name", "personal_image", "business_image"})
        row.insert(QLatin1String(key), text(record, key));
    row.insert(QStringLiteral("nick_name"), text(personal, "nick_name"));
    row.insert(QStringLiteral("professional_name"), text(business, "professional_name"));
    row.insert(QStringLiteral("designation"), text(business, "designation"));
    return row;
}

// The ids of a delete: one number, or the list text "(\n    12,\n    15\n)".
std::optional<QList<qint64>> idsOf(const QString &text)
{
    // Accepts a parenthesised, comma-separated list, including the empty "()", which yields no
    // ids. Text such as "12,15" without parentheses matches neither pattern and is refused.
    static const QRegularExpression listText(QStringLiteral("^\\s*\\(\\s*(\\d+\\s*(,\\s*\\d+\\s*)*)?\\)\\s*$"));
    static const QRegularExpression single(QStringLiteral("^\\s*\\d+\\s*$"));
    if (!listText.match(text).hasMatch() && !single.match(text).hasMatch())
        return std::nullopt;
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QList<qint64> ids;
    // Every run of digits is taken in order, and duplicates are kept. The size check comes before
    // the append, so exactly kMaxIds ids pass and one more refuses the whole request.
    for (auto it = number.globalMatch(text); it.hasNext();) {
        if (ids.size() >= kMaxIds)
            return std::nullopt;
        bool ok = false;
        // A digit run too large for qint64 fails the conversion and refuses the request rather
        // than wrapping.
        const qint64 id = it.next().captured().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        ids.append(id);
    }
    return ids;
}

BackendReply badIds()
{
    return BackendReply::failure(BackendCode::InvalidInput, QStringLiteral("Please select the connections to delete"));
}

// Registers one delete endpoint that reads its ids from `field`; `received` selects which side of
// the caller's connections remove() works on. The lambda holds the state by reference, so the
// backend's state must outlive the endpoint.
void addDelete(LocalBackend &backend, const QString &name, const QString &field, bool received)
{
    BackendState &state = backend.state();
    backend.addEndpoint(name, QHttpServerRequest::Method::Post, LocalBackend::Access::SignedIn,
                        [&state, field, received](const ReceivedRequest &request) {
                            // Text that matches neither accepted form, empty text included, gets
                            // the same failure reply.
                            const auto ids = idsOf(request.field(field));
                            if (!ids)
                                return badIds();
                            // The reply reports the count remove() returns, not the number of ids
                            // sent.
                            const int removed = state.connections().remove(request.customerId, *ids, received);
                            return BackendReply::success(QJsonObject{{QStringLiteral("deleted"), removed}},
                                                         QStringLiteral("Connection deleted successfully"));
                        });
}

} // namespace

void registerConnectionEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();

    // Lists connections the caller received, so the other person is the sender, named in
    // contact_id.
    backend.addEndpoint(QStringLiteral("getConnections"), QHttpServerRequest::Method::Get,
                        LocalBackend::Access::SignedIn, [&state](const ReceivedRequest &request) {
                            QJsonArray rows;
                            for (const Connection &connection : state.connections().receivedBy(request.customerId)) {
                                QJsonObject row = rowOf(state, connection, connection.fromCustomerId);
                                row.insert(QStringLiteral("contact_id"), connection.fromCustomerId);
                                rows.append(row);
                            }
                            return BackendReply::success(rows, QStringLiteral("Connections"));
                        });

    // Lists connections the caller shared, so the other person is the recipient, named in
    // customer_id.
    backend.addEndpoint(QStringLiteral("getSharedConnections"), QHttpServerRequest::Method::Get,
                        LocalBackend::Access::SignedIn, [&state](const ReceivedRequest &request) {
                            QJsonArray rows;
                            for (const Connection &connection : state.connections().sharedBy(request.customerId)) {
                                QJsonObject row = rowOf(state, connection, connection.toCustomerId);
                                row.insert(QStringLiteral("customer_id"), connection.toCustomerId);
                                // What the person shared back decides the card the row shows.
                                const int back = state.connections().sharedType(connection.toCustomerId,
                                                                                request.customerId);
                                // is_shared is 1 for any card type other than CardType::None, and
                                // share_type carries the exact value.
                                row.insert(QStringLiteral("is_shared"), back != CardType::None ? 1 : 0);
                                row.insert(QStringLiteral("share_type"), back);
                                rows.append(row);
                            }
                            return BackendReply::success(rows, QStringLiteral("Shared connections"));
                        });

    // The singular and plural names share one parser, so each accepts a single id or a list.
    addDelete(backend, QStringLiteral("deleteConnection"), QStringLiteral("connection_id"), true);
    addDelete(backend, QStringLiteral("deleteMultipleConnections"), QStringLiteral("connection_ids"), true);
    addDelete(backend, QStringLiteral("deleteSharedConnection"), QStringLiteral("connection_id"), false);
    addDelete(backend, QStringLiteral("deleteSharedConnections"), QStringLiteral("connection_ids"), false);

    // Both lists send the same body, so a clear takes the caller's connections of the period
    // from both: those received and those shared.
    backend.addEndpoint(QStringLiteral("cleanConnections"), QHttpServerRequest::Method::Post,
                        LocalBackend::Access::SignedIn, [&state](const ReceivedRequest &request) {
                            // Surrounding whitespace is ignored, so " 2 " means a week, but "02"
                            // matches nothing and is refused.
                            const QString type = request.field(QStringLiteral("clean_type")).trimmed();
                            const QDateTime now = QDateTime::currentDateTimeUtc();
                            QDateTime since;
                            // The period is counted back from the current UTC time. Qt's addMonths
                            // clamps to the month's last day, so a month back from the 31st lands
                            // on the last day of the shorter month.
                            if (type == QLatin1String("1"))
                                since = now.addDays(-1);
                            else if (type == QLatin1String("2"))
                                since = now.addDays(-7);
                            else if (type == QLatin1String("3"))
                                since = now.addMonths(-1);
                            else
                                return BackendReply::failure(BackendCode::InvalidInput,
                                                             QStringLiteral("Please choose a day, a week or a month"));
                            // A single call clears both the received and the shared connections of
                            // the period.
                            const int removed = state.connections().removeSince(request.customerId, since);
                            return BackendReply::success(QJsonObject{{QStringLiteral("deleted"), removed}},
                                                         QStringLiteral("Connections cleared successfully"));
                        });

    backend.addEndpoint(QStringLiteral("changeConnectionType"), QHttpServerRequest::Method::Post,
                        LocalBackend::Access::SignedIn, [&state](const ReceivedRequest &request) {
                            bool isNumber = false;
                            // Text that is not a whole number, or a number outside
                            // CardType::Friendly to CardType::Both, is refused before any
                            // connection is looked up.
                            const int type = request.field(QStringLiteral("connection_type")).trimmed().toInt(&isNumber);
                            if (!isNumber || type < CardType::Friendly || type > CardType::Both)
                                return BackendReply::failure(
                                    BackendCode::InvalidInput,
                                    QStringLiteral("Please choose the friendly card, the business card or both"));
                            // The other person's id is only trimmed; an unknown or empty id
                            // reaches setSharedType, whose false result becomes "No such
                            // connection".
                            const QString other = request.field(QStringLiteral("customer_id")).trimmed();
                            if (!state.connections().setSharedType(request.customerId, other, type))
                                return BackendReply::failure(BackendCode::InvalidInput,
                                                             QStringLiteral("No such connection"));
                            // The accepted type is echoed back as a number.
                            return BackendReply::success(QJsonObject{{QStringLiteral("connection_type"), type}},
                                                         QStringLiteral("Connection updated successfully"));
                        });
}
