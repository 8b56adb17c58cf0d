#pragma once
// Access and refresh tokens of signed-in customers, in memory only.
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <optional>

class TokenStore
{
public:
    struct Pair
    {
        QString accessToken;
        QString refreshToken;
    };
    enum class AccessCheck { Valid, Expired, Unknown };

    // Applies to tokens issued from now on.
    void setAccessLifetime(int seconds) { m_accessLifetimeSeconds = seconds; }
    int accessLifetime() const { return m_accessLifetimeSeconds; }

    Pair issue(const QString &customerId);
    AccessCheck checkAccess(const QString &accessToken, QString *customerId) const;
    void expireAccess(const QString &accessToken);

    // A refresh token works once, and only for the customer it was issued to. On success the old
    // one is spent and a new pair is issued; a refused attempt spends nothing.
    std::optional<Pair> rotate(const QString &refreshToken, const QString &customerId);

    // Signs the customer out: every access and refresh token issued to them stops working.
    void revokeCustomer(const QString &customerId);

    void clear();

private:
    struct AccessEntry
    {
        QString customerId;
        QDeadlineTimer expiry;
    };
    struct RefreshEntry
    {
        QString customerId;
        bool used = false;
    };

    static QString newToken();

    int m_accessLifetimeSeconds = 3600;
    QHash<QString, AccessEntry> m_access;
    QHash<QString, RefreshEntry> m_refresh;
};
