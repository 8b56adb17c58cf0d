#pragma once
// Access and refresh tokens of signed-in customers, in the backend's database as their SHA-256
// only, so they outlive a restart of the backend and a copy of the file signs no one in.
#include <QString>

#include <optional>

class BackendDatabase;

class TokenStore
{
public:
    struct Pair
    {
        QString accessToken;
        QString refreshToken;
    };
    enum class AccessCheck { Valid, Expired, Unknown };

    explicit TokenStore(BackendDatabase &db) : m_db(db) {}

    // Applies to tokens issued from now on.
    void setAccessLifetime(int seconds) { m_accessLifetimeSeconds = seconds; }
    int accessLifetime() const { return m_accessLifetimeSeconds; }

    // Empty tokens when they cannot be stored.
    Pair issue(const QString &customerId);
    AccessCheck checkAccess(const QString &accessToken, QString *customerId) const;
    void expireAccess(const QString &accessToken);

    // A refresh token works once, and only for the customer it was issued to. On success the old
    // one is spent, the access token issued with it stops working, and a new pair is issued; a
    // refused attempt spends nothing.
    std::optional<Pair> rotate(const QString &refreshToken, const QString &customerId);

    // Signs the customer out: every access and refresh token issued to them stops working.
    void revokeCustomer(const QString &customerId);

    void clear();

private:
    static QString newToken();

    BackendDatabase &m_db;
    int m_accessLifetimeSeconds = 3600;
};
