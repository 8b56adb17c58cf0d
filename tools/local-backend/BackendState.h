#pragma once
// The backend's data for one run: seeded from a JSON fixture, then changed by requests, never saved.
#include "TokenStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

struct Account
{
    QJsonObject record;   // the user record answered at sign-in, "customer_id" included
    QString passwordHash; // empty: no password set (a Facebook-only account)
    QString facebookId;

    QString customerId() const;
};

class BackendState
{
public:
    // Replaces the whole state (tokens too). On failure the state is left as it was.
    bool loadFixture(const QString &path, QString *error);

    const QJsonArray &countries() const { return m_countries; }

    Account *accountById(const QString &customerId);
    Account *accountByEmail(const QString &email);
    Account *accountByMobile(const QString &dialCode, const QString &mobile);
    Account *accountByFacebookId(const QString &facebookId);
    // Gives the account the next free customer id.
    Account &addAccount(const QJsonObject &record);

    // Stands in for asking the provider whether the access token belongs to that identity.
    bool facebookTokenMatches(const QString &accessToken, const QString &facebookId) const;

    TokenStore &tokens() { return m_tokens; }

    // "customer_id" and friends arrive as numbers or texts; compare them as text.
    static QString idText(const QJsonValue &value);

private:
    QList<Account> m_accounts;
    QJsonArray m_countries;
    QHash<QString, QString> m_facebookTokenHashes; // sha256 hex of the token -> facebook id
    TokenStore m_tokens;
};
