/*
 * Tokens are random strings kept only as their SHA-256 hex, so every lookup hashes the token given
 * and matches on that column. issue writes an access row, which also carries the hash of its
 * refresh token, and a refresh row, both in one transaction. rotate relies on that link: it
 * deletes the refresh row, then the access rows that name it, then issues a new pair. checkAccess
 * compares the stored expiry with the wall clock.
 */
#include "TokenStore.h"

#include "BackendDatabase.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace {

QString hashOf(const QString &token)
{
    // The same token always gives the same hash, so the hash stored by issue is the one
    // checkAccess, expireAccess and rotate look up.
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

QString TokenStore::newToken()
{
    // Eight 32-bit words make 32 random bytes, which Base64url without padding turns into 43
    // characters.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

TokenStore::Pair TokenStore::issue(const QString &customerId)
{
    Pair pair{newToken(), newToken()};
    // Wall-clock milliseconds since the epoch: with the default lifetime of 3600 seconds, the
    // token expires at now plus 3,600,000.
    const qint64 expiresAt = QDateTime::currentMSecsSinceEpoch() + qint64(m_accessLifetimeSeconds) * 1000;
    const bool stored = m_db.inTransaction([&] {
        return m_db.run(QStringLiteral("INSERT INTO access_tokens (token_sha256, customer_id, expires_at, refresh_sha256)"
                                       " VALUES (?, ?, ?, ?)"),
                        {hashOf(pair.accessToken), customerId, expiresAt, hashOf(pair.refreshToken)})
            && m_db.run(QStringLiteral("INSERT INTO refresh_tokens (token_sha256, customer_id) VALUES (?, ?)"),
                        {hashOf(pair.refreshToken), customerId});
    });
    // Callers tell failure by an empty access token; rotate checks exactly that.
    return stored ? pair : Pair{};
}

TokenStore::AccessCheck TokenStore::checkAccess(const QString &accessToken,
                                                QString *customerId) const
{
    if (accessToken.isEmpty())
        return AccessCheck::Unknown;
    auto query = m_db.run(QStringLiteral("SELECT customer_id, expires_at FROM access_tokens WHERE token_sha256 = ?"),
                          {hashOf(accessToken)});
    if (!query || !query->next())
        return AccessCheck::Unknown;
    // An expiry equal to now already counts as expired, and the 0 that expireAccess writes is
    // always in the past.
    if (query->value(1).toLongLong() <= QDateTime::currentMSecsSinceEpoch())
        return AccessCheck::Expired;
    if (customerId)
        *customerId = query->value(0).toString();
    return AccessCheck::Valid;
}

void TokenStore::expireAccess(const QString &accessToken)
{
    m_db.run(QStringLiteral("UPDATE access_tokens SET expires_at = 0 WHERE token_sha256 = ?"), {hashOf(accessToken)});
}

std::optional<TokenStore::Pair> TokenStore::rotate(const QString &refreshToken,
                                                   const QString &customerId)
{
    if (refreshToken.isEmpty())
        return std::nullopt;
    Pair pair;
    const bool rotated = m_db.inTransaction([&] {
        // Spent by deleting: a spent token and one never issued are refused alike.
        const auto spent = m_db.run(
            QStringLiteral("DELETE FROM refresh_tokens WHERE token_sha256 = ? AND customer_id = ?"),
            {hashOf(refreshToken), customerId});
        // Zero rows are deleted when the token was already spent, never issued, or issued to
        // another customer.
        if (!spent || spent->numRowsAffected() != 1)
            return false;
        // The pair it replaces is over: its access token is refused from now on, as a stolen
        // copy of it would be.
        if (!m_db.run(QStringLiteral("DELETE FROM access_tokens WHERE refresh_sha256 = ?"), {hashOf(refreshToken)}))
            return false;
        pair = issue(customerId);
        // A failed issue makes the transaction's function return false, so rotate gives nullopt.
        return !pair.accessToken.isEmpty();
    });
    return rotated ? std::optional<Pair>(pair) : std::nullopt;
}

void TokenStore::revokeCustomer(const QString &customerId)
{
    m_db.inTransaction([&] {
        return m_db.run(QStringLiteral("DELETE FROM access_tokens WHERE customer_id = ?"), {customerId})
            && m_db.run(QStringLiteral("DELETE FROM refresh_tokens WHERE customer_id = ?"), {customerId});
    });
}

void TokenStore::clear()
{
    // Each table is emptied by its own statement, outside a transaction.
    m_db.run(QStringLiteral("DELETE FROM access_tokens"));
    m_db.run(QStringLiteral("DELETE FROM refresh_tokens"));
}
