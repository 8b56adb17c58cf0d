#pragma once
// Who shared which card with whom, and the requests still waiting for an answer, in the
// backend's database.
// Card types are the app's codes: 1 friendly, 2 business, 3 both (so they combine as bits).
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class BackendDatabase;

namespace CardType {
constexpr int None = 0;
constexpr int Friendly = 1;
constexpr int Business = 2;
constexpr int Both = 3;
} // namespace CardType

// fromCustomerId shared connectionType with toCustomerId, who accepted it.
struct Connection
{
    qint64 id = 0;
    QString fromCustomerId;
    QString toCustomerId;
    int connectionType = CardType::None;
    QDateTime createdOn; // UTC
};

// fromCustomerId offers connectionType to toCustomerId, who has not answered yet.
struct ConnectionRequest
{
    qint64 id = 0;
    QString fromCustomerId;
    QString toCustomerId;
    int connectionType = CardType::None;
    QDateTime createdOn; // UTC
};

class ConnectionBook
{
public:
    explicit ConnectionBook(BackendDatabase &db) : m_db(db) {}

    // Oldest first.
    QList<Connection> connections() const;
    QList<ConnectionRequest> requests() const;

    ConnectionRequest addRequest(const QString &from, const QString &to, int connectionType);
    std::optional<ConnectionRequest> request(qint64 id) const;
    // The waiting request from one customer to the other, if any (one direction only).
    std::optional<ConnectionRequest> pendingRequest(const QString &from, const QString &to) const;
    bool hasPendingRequestBetween(const QString &a, const QString &b) const;
    // Removes the request: it has been answered.
    std::optional<ConnectionRequest> takeRequest(qint64 id);

    // Records that from shared connectionType with to; sharing more cards later widens the
    // same connection.
    Connection share(const QString &from, const QString &to, int connectionType);
    // The cards from has shared with to; CardType::None when none.
    int sharedType(const QString &from, const QString &to) const;

    // The connections a customer received (shared with them), and those they shared; newest first.
    QList<Connection> receivedBy(const QString &customerId) const;
    QList<Connection> sharedBy(const QString &customerId) const;
    // Removes the customer's own connections among the ids: received ones (received true) or
    // shared ones; the number removed.
    int remove(const QString &customerId, const QList<qint64> &ids, bool received);
    // Removes every connection of the customer, received or shared, made at or after since.
    int removeSince(const QString &customerId, const QDateTime &since);
    // Sets the cards from shares with to; false when they have no connection.
    bool setSharedType(const QString &from, const QString &to, int connectionType);
    // A connection as it was made at a given time (demo data).
    bool addAt(const QString &from, const QString &to, int connectionType, const QDateTime &createdOn);

    // Ids keep counting, so an id from before never names a later request.
    void clear();

private:
    BackendDatabase &m_db;
};
