#pragma once
// The backend's data, kept in its database in the data folder: seeded once from a JSON fixture,
// then changed by requests. Accounts are read into memory when the database opens and written
// through on every change (saveAccount); tokens, shares and uploaded images are read from the
// database each time. Live positions and the SMS outbox last for one run only.
#include "BackendDatabase.h"
#include "ConnectionBook.h"
#include "GeoPoint.h"
#include "OneTimePasswords.h"
#include "PasswordAttempts.h"
#include "Simulation.h"
#include "SmsOutbox.h"
#include "TokenStore.h"
#include "UploadedImages.h"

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
    // The pictures the account names ("" where it has none): the photo, the business photo, the
    // status image and the card image. No other record keeps a picture's path.
    QStringList picturePaths() const;
};

class BackendState
{
public:
    // Opens (or makes) the database in the folder; a database made from nothing is seeded from
    // the fixture, which also gives the country list. False, with the reason in *error, when the
    // database cannot be used: it is then left untouched.
    bool open(const QString &folder, const QString &fixturePath, QString *error);
    QString folder() const { return m_folder; }

    // Replaces the accounts, tokens, shares and requests with the fixture's. On failure the state
    // is left as it was.
    bool loadFixture(const QString &path, QString *error);

    // The fixture's demo connections (received and shared, of every card type and age), made
    // relative to now; tests that want them add them.
    bool addDemoConnections();
    // The run command's demo data: the demo connections and the fixture's pending requests, added
    // when open() made the database (a later start keeps what the runs before changed).
    bool seedDemoDataIfNew();

    const QJsonArray &countries() const { return m_countries; }

    // An information page ("faq", "about", "contact") as stored; undefined when there is none.
    QJsonValue informationPage(const QString &name) const;
    bool setInformationPage(const QString &name, const QJsonValue &content);

    Account *accountById(const QString &customerId);
    const Account *accountById(const QString &customerId) const;
    Account *accountByEmail(const QString &email);
    Account *accountByMobile(const QString &dialCode, const QString &mobile);
    Account *accountByFacebookId(const QString &facebookId);
    // Gives the account the next free customer id and stores it; null when it cannot be stored.
    Account *addAccount(const QJsonObject &record);
    // Writes a changed account through to the database; false when it cannot be stored.
    bool saveAccount(const Account &account);
    // Whether any account names the picture.
    bool namesPicture(const QString &path) const;
    // Removes the uploaded pictures that `before` named and `after` does not, once no account
    // names them. Called only after the save that made `after` the account's stored state, so a
    // save that fails loses no picture.
    void removePicturesDropped(const Account &before, const Account &after);

    // Stands in for asking the provider whether the access token belongs to that identity.
    bool facebookTokenMatches(const QString &accessToken, const QString &facebookId) const;
    // A token the provider has just issued for that identity (kept as its hash only).
    void addFacebookToken(const QString &accessToken, const QString &facebookId);

    TokenStore &tokens() { return m_tokens; }
    ConnectionBook &connections() { return m_connections; }
    const ConnectionBook &connections() const { return m_connections; }
    // Every SMS goes out through here (one-time passwords).
    SmsOutbox &sms() { return m_sms; }
    // The codes sent and the verifications they gave, for registration and password resets.
    OneTimePasswords &oneTimePasswords() { return m_oneTimePasswords; }
    UploadedImages &uploads() { return m_uploads; }
    // Wrong passwords per name typed and per account, at sign-in and at a password change.
    PasswordAttempts &passwordAttempts() { return m_passwordAttempts; }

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
    struct Fixture;
    static bool readFixture(const QString &path, Fixture *fixture, QString *error);
    // Replaces the stored accounts, tokens, shares and requests; part of the caller's transaction.
    bool writeFixture(const Fixture &fixture);
    bool insertAccount(const Account &account, const QJsonObject &simulation);
    // Stores the fixture's pages; replace: all of them, else only those not stored yet.
    bool writeInformationPages(const QJsonObject &pages, bool replace);
    void readAccounts();

    // The live position, else a simulated person's own; null when neither.
    const GeoPoint *positionOf(const Account &account) const;

    BackendDatabase m_db; // first: the parts below keep their rows in it
    TokenStore m_tokens{m_db};
    ConnectionBook m_connections{m_db};
    UploadedImages m_uploads{m_db};
    SmsOutbox m_sms;
    OneTimePasswords m_oneTimePasswords{m_sms};
    PasswordAttempts m_passwordAttempts;
    QString m_folder;
    QList<Account> m_accounts;
    QJsonArray m_countries;
    QJsonArray m_demoConnections;
    QJsonArray m_demoRequests;
    bool m_madeByThisOpen = false; // the last open() made the database and seeded it
    QHash<QString, GeoPoint> m_livePositions;
};
