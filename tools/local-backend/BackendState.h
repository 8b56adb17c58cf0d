#pragma once
// The backend's data for one run: seeded from a JSON fixture, then changed by requests, never saved.
#include "ConnectionBook.h"
#include "GeoPoint.h"
#include "Simulation.h"
#include "TokenStore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Account
{
    QJsonObject record;   // the user record answered at sign-in, "customer_id" included
    QString passwordHash; // empty: no password set (a Facebook-only account)
    QString facebookId;
    // The cards' own fields; name, photos, e-mail and phone come from the record.
    QJsonObject personalCard; // nick_name, location, hobbies, gender_interests, rel_status, ...
    QJsonObject businessCard; // professional_name, designation, company_name, business_email, ...
    std::optional<Simulation> simulation; // set for a simulated person

    QString customerId() const;
    // The record's "default_profile" as a number (1 friendly, 2 business, 3 both; 0 unset).
    int defaultProfile() const;
    // The card type the person sends back unasked: the default card, business when none is set.
    int cardTypeToSend() const;
    // The whole friendly and business card: the record's fields under the card's own.
    QJsonObject personalProfile() const;
    QJsonObject businessProfile() const;
};

class BackendState
{
public:
    // Replaces the whole state (tokens too). On failure the state is left as it was.
    bool loadFixture(const QString &path, QString *error);

    const QJsonArray &countries() const { return m_countries; }

    Account *accountById(const QString &customerId);
    const Account *accountById(const QString &customerId) const;
    Account *accountByEmail(const QString &email);
    Account *accountByMobile(const QString &dialCode, const QString &mobile);
    Account *accountByFacebookId(const QString &facebookId);
    // Gives the account the next free customer id.
    Account &addAccount(const QJsonObject &record);

    // Stands in for asking the provider whether the access token belongs to that identity.
    bool facebookTokenMatches(const QString &accessToken, const QString &facebookId) const;
    // A token the provider has just issued for that identity (kept as its hash only).
    void addFacebookToken(const QString &accessToken, const QString &facebookId);

    TokenStore &tokens() { return m_tokens; }
    ConnectionBook &connections() { return m_connections; }
    const ConnectionBook &connections() const { return m_connections; }

    // A user's position as last reported over the live channel, kept while the channel is open.
    void setLivePosition(const QString &customerId, const GeoPoint &position);
    void clearLivePosition(const QString &customerId);
    // The live position, else a simulated person's own.
    std::optional<GeoPoint> position(const QString &customerId) const;
    // The other customers within the radius of the customer's position, nearest first.
    QStringList customersNear(const QString &customerId, double radiusMetres) const;
    QStringList simulatedPeople() const;

    // "customer_id" and friends arrive as numbers or texts; compare them as text.
    static QString idText(const QJsonValue &value);

private:
    // The live position, else a simulated person's own; null when neither.
    const GeoPoint *positionOf(const Account &account) const;

    QList<Account> m_accounts;
    QJsonArray m_countries;
    QHash<QString, QString> m_facebookTokenHashes; // sha256 hex of the token -> facebook id
    TokenStore m_tokens;
    ConnectionBook m_connections;
    QHash<QString, GeoPoint> m_livePositions;
};
