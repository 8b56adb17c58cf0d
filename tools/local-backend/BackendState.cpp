/*
 * Keeps the backend's accounts, information pages, Facebook token hashes and demo connection data
 * on top of its database. A JSON fixture is first read whole into a Fixture and only then written
 * to the database inside a transaction. The accounts are read back from the database into
 * m_accounts, which every account lookup searches. Live positions are held only in memory and take
 * precedence over a simulated person's scripted position. Demo connections and requests are added
 * by seedDemoDataIfNew, and only after an open that created the database.
 */
#include "BackendState.h"
#include "PhoneDigits.h"

#include <cmath>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Gives lowercase hex of the SHA-256 of the text's UTF-8 bytes. The facebook_tokens table is keyed
// by this hash rather than by the token itself.
QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

QString Account::customerId() const
{
    // A customer_id may be stored either as a JSON number or as a string; idText gives text in
    // both cases.
    return BackendState::idText(record.value(QStringLiteral("customer_id")));
}

int Account::defaultProfile() const
{
    // A default_profile that is missing, or is not a whole number, becomes empty text here and
    // then 0.
    return BackendState::idText(record.value(QStringLiteral("default_profile"))).toInt();
}

int Account::cardTypeToSend() const
{
    const int type = defaultProfile();
    // Any value outside Friendly..Both, including the 0 that a missing profile gives, falls back
    // to Business.
    return type >= CardType::Friendly && type <= CardType::Both ? type : CardType::Business;
}

QJsonObject Account::personalProfile() const
{
    // The account's own fields go in first and the personal card is copied over them, so a card
    // key with the same name replaces the account's value.
    QJsonObject profile{{QStringLiteral("id"), record.value(QStringLiteral("customer_id"))}};
    for (const char *key : {"full_name", "email", "dial_code", "mobile", "personal_image"})
        profile.insert(QLatin1String(key), record.value(QLatin1String(key)));
    for (auto it = personalCard.constBegin(); it != personalCard.constEnd(); ++it)
        profile.insert(it.key(), it.value());
    return profile;
}

QJsonObject Account::businessProfile() const
{
    // The same layering as the personal profile: the business card's keys replace full_name or
    // business_image when the names clash.
    QJsonObject profile{{QStringLiteral("id"), record.value(QStringLiteral("customer_id"))}};
    for (const char *key : {"full_name", "business_image"})
        profile.insert(QLatin1String(key), record.value(QLatin1String(key)));
    for (auto it = businessCard.constBegin(); it != businessCard.constEnd(); ++it)
        profile.insert(it.key(), it.value());
    return profile;
}

QStringList Account::picturePaths() const
{
    // Always gives four entries in a fixed order. A picture that is not set shows up as an empty
    // string, which removePicturesDropped skips.
    return {record.value(QStringLiteral("personal_image")).toString(),
            record.value(QStringLiteral("business_image")).toString(),
            personalCard.value(QStringLiteral("friendly_card")).toString(),
            businessCard.value(QStringLiteral("business_card")).toString()};
}

// For example, 42.0 gives "42", while 42.5 and 1e20 give empty text. The string "42" is returned
// as it stands, and null, bool or object values give empty text.
QString BackendState::idText(const QJsonValue &value)
{
    // Only a whole number names an id; a fraction or a number too large to hold is no id at all.
    if (value.isDouble()) {
        const double number = value.toDouble();
        // 9007199254740992 is 2^53. Beyond that magnitude a double can no longer hold every whole
        // number exactly.
        if (std::trunc(number) != number || std::abs(number) > 9007199254740992.0)
            return QString();
        return QString::number(value.toInteger());
    }
    return value.toString();
}

// Holds everything read from a fixture file before any of it is written, so a file that fails part
// way through leaves the database untouched.
struct BackendState::Fixture
{
    struct Person
    {
        Account account;
        QJsonObject simulation; // its script as written in the fixture; empty for a real user
    };
    QList<Person> people;
    QHash<QString, QString> facebookTokenHashes; // sha256 hex of the token -> facebook id
    QJsonArray countries;
    QJsonObject information; // page name -> its "data"
    QJsonArray demoConnections; // {"from", "to", "connection_type", "age_hours"}
    QJsonArray demoRequests; // {"from", "to", "connection_type"}
};

// Stops at the first problem, returning false with the reason in *error. Keys that are missing
// simply leave the matching lists or objects empty.
bool BackendState::readFixture(const QString &path, Fixture *fixture, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read fixture %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        *error = QStringLiteral("fixture %1 is not a JSON object: %2")
                     .arg(path, parseError.errorString());
        return false;
    }
    const QJsonObject root = document.object();

    for (const QJsonValue &value : root.value(QStringLiteral("accounts")).toArray()) {
        QJsonObject record = value.toObject();
        Fixture::Person person;
        Account &account = person.account;
        // take removes these fields from record. What remains becomes the account's record column,
        // so that JSON never carries the password hash or the cards.
        account.passwordHash = record.take(QStringLiteral("password_hash")).toString();
        account.facebookId = idText(record.take(QStringLiteral("facebook_id")));
        account.personalCard = record.take(QStringLiteral("personal_card")).toObject();
        account.businessCard = record.take(QStringLiteral("business_card")).toObject();
        const QJsonValue simulation = record.take(QStringLiteral("simulation"));
        // A simulation that is present but is not an object is ignored, just like an absent one.
        if (simulation.isObject()) {
            QString simulationError;
            account.simulation = Simulation::fromJson(simulation.toObject(), &simulationError);
            if (!account.simulation) {
                *error = QStringLiteral("fixture %1: simulated person %2 %3")
                             .arg(path, idText(record.value(QStringLiteral("customer_id"))),
                                  simulationError);
                return false;
            }
            // The script is kept as written so insertAccount can store it; readAccounts parses it
            // again later.
            person.simulation = simulation.toObject();
        }
        // A fixture may set is_password_set itself. Otherwise it is 1 when a hash was given and 0
        // when none was.
        if (!record.contains(QStringLiteral("is_password_set")))
            record.insert(QStringLiteral("is_password_set"), account.passwordHash.isEmpty() ? 0 : 1);
        account.record = record;
        // This check must come after record is assigned, because customerId reads from it. A
        // fractional customer_id such as 12.5 also fails here.
        if (account.customerId().isEmpty()) {
            *error = QStringLiteral("fixture %1: an account has no customer_id").arg(path);
            return false;
        }
        fixture->people.append(person);
    }

    fixture->demoConnections = root.value(QStringLiteral("demo_connections")).toArray();
    fixture->demoRequests = root.value(QStringLiteral("demo_requests")).toArray();

    for (const QJsonValue &value : root.value(QStringLiteral("facebook_tokens")).toArray()) {
        const QJsonObject entry = value.toObject();
        // Hashes are lowercased so they match the lowercase hex from sha256Hex. When two entries
        // share a hash, the later login_id wins.
        fixture->facebookTokenHashes.insert(
            entry.value(QStringLiteral("access_token_sha256")).toString().toLower(),
            idText(entry.value(QStringLiteral("login_id"))));
    }

    fixture->information = root.value(QStringLiteral("information")).toObject();

    // The country rows, inline or in a file of their own beside the fixture.
    const QJsonValue countriesValue = root.value(QStringLiteral("countries"));
    if (countriesValue.isString()) {
        // A relative name is resolved against the fixture's folder. For example, countries.json
        // next to fixtures/demo.json becomes fixtures/countries.json.
        QFile countriesFile(QFileInfo(path).dir().filePath(countriesValue.toString()));
        if (!countriesFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read country list %1: %2")
                         .arg(countriesFile.fileName(), countriesFile.errorString());
            return false;
        }
        const QJsonDocument rows = QJsonDocument::fromJson(countriesFile.readAll(), &parseError);
        if (!rows.isArray()) {
            *error = QStringLiteral("country list %1 is not a JSON array: %2")
                         .arg(countriesFile.fileName(), parseError.errorString());
            return false;
        }
        fixture->countries = rows.array();
    } else {
        fixture->countries = countriesValue.toArray();
    }
    return true;
}

bool BackendState::open(const QString &folder, const QString &fixturePath, QString *error)
{
    // The fixture is read first, so a bad one stops the start before the database is touched.
    Fixture fixture;
    if (!readFixture(fixturePath, &fixture, error))
        return false;
    m_demoConnections = fixture.demoConnections;
    m_demoRequests = fixture.demoRequests;
    m_madeByThisOpen = false;
    // seed runs only when the database is created from nothing, inside its first transaction.
    // m_madeByThisOpen then records whether that write succeeded, for seedDemoDataIfNew.
    const auto seed = [&] { return (m_madeByThisOpen = writeFixture(fixture)); };
    if (!m_db.open(folder, seed, error))
        return false;
    // A database from before the pages existed gets the fixture's, once.
    if (!writeInformationPages(fixture.information, false))
        qWarning("local backend: cannot store the information pages in %s", qPrintable(m_db.path()));
    m_folder = folder;
    // Uploaded pictures live in an uploads folder inside the data folder.
    m_uploads.setFolder(QDir(folder).filePath(QStringLiteral("uploads")));
    m_countries = fixture.countries;
    // Accounts come from the database rather than the fixture, so an existing database keeps its
    // accounts. Countries and demo entries, by contrast, are taken from the fixture on every open.
    readAccounts();
    return true;
}

bool BackendState::addDemoConnections()
{
    // Ages count back from now, so the periods of a clear always find some of them.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // When called from seedDemoDataIfNew this joins that transaction. The first addAt that fails
    // rolls back every connection added so far.
    return m_db.inTransaction([&] {
        for (const QJsonValue &value : std::as_const(m_demoConnections)) {
            const QJsonObject entry = value.toObject();
            // age_hours may be fractional. For example, 1.5 places the connection 5400 seconds
            // before now.
            const QDateTime createdOn = now.addSecs(-qint64(entry.value(QStringLiteral("age_hours")).toDouble() * 3600));
            if (!m_connections.addAt(idText(entry.value(QStringLiteral("from"))), idText(entry.value(QStringLiteral("to"))),
                                     entry.value(QStringLiteral("connection_type")).toInt(), createdOn))
                return false;
        }
        return true;
    });
}

// Does anything only on the first call after an open that created and seeded the database. The
// flag is cleared before the writes, so a failure is not retried.
bool BackendState::seedDemoDataIfNew()
{
    if (!m_madeByThisOpen)
        return true;
    m_madeByThisOpen = false; // once
    return m_db.inTransaction([&] {
        if (!addDemoConnections())
            return false;
        for (const QJsonValue &value : std::as_const(m_demoRequests)) {
            const QJsonObject entry = value.toObject();
            // A request that comes back with id 0 counts as a failure and also rolls back the demo
            // connections.
            if (m_connections.addRequest(idText(entry.value(QStringLiteral("from"))), idText(entry.value(QStringLiteral("to"))),
                                         entry.value(QStringLiteral("connection_type")).toInt())
                    .id == 0)
                return false;
        }
        return true;
    });
}

// Replaces the stored data with another fixture while the backend runs. The in-memory lists change
// only after the transaction succeeds, so a failed load leaves both the database and memory as
// they were.
bool BackendState::loadFixture(const QString &path, QString *error)
{
    Fixture fixture;
    if (!readFixture(path, &fixture, error))
        return false;
    if (!m_db.inTransaction([&] { return writeFixture(fixture); })) {
        *error = QStringLiteral("cannot store fixture %1 in the database %2").arg(path, m_db.path());
        return false;
    }
    m_countries = fixture.countries;
    m_demoConnections = fixture.demoConnections;
    m_demoRequests = fixture.demoRequests;
    // Live positions may belong to accounts the new fixture no longer has, so they are all
    // dropped.
    m_livePositions.clear();
    readAccounts();
    return true;
}

// Both callers run this inside a transaction, so the emptied tables come back if any later insert
// fails. information_pages is replaced by writeInformationPages with replace set, not by the
// DELETE loop.
bool BackendState::writeFixture(const Fixture &fixture)
{
    for (const char *table : {"accounts", "facebook_tokens", "access_tokens", "refresh_tokens", "connections",
                              "connection_requests"}) {
        if (!m_db.run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))))
            return false;
    }
    for (const Fixture::Person &person : fixture.people) {
        if (!insertAccount(person.account, person.simulation))
            return false;
    }
    if (!writeInformationPages(fixture.information, true))
        return false;
    for (auto it = fixture.facebookTokenHashes.constBegin(); it != fixture.facebookTokenHashes.constEnd(); ++it) {
        if (!m_db.run(QStringLiteral("INSERT OR REPLACE INTO facebook_tokens (token_sha256, facebook_id) VALUES (?, ?)"),
                      {it.key(), it.value()}))
            return false;
    }
    return true;
}

namespace {

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object, including a NULL column, gives an empty object.
QJsonObject jsonObject(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

} // namespace

// An empty simulation is stored as NULL, which readAccounts takes as a real user.
bool BackendState::insertAccount(const Account &account, const QJsonObject &simulation)
{
    return bool(m_db.run(QStringLiteral("INSERT INTO accounts (customer_id, record, password_hash, facebook_id,"
                                        " personal_card, business_card, simulation) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {account.customerId(), jsonText(account.record), account.passwordHash, account.facebookId,
                          jsonText(account.personalCard), jsonText(account.businessCard),
                          simulation.isEmpty() ? QVariant() : QVariant(jsonText(simulation))}));
}

// With replace false, INSERT OR IGNORE keeps any page already stored under a name. This is how
// open adds only the pages an existing database lacks.
bool BackendState::writeInformationPages(const QJsonObject &pages, bool replace)
{
    if (replace && !m_db.run(QStringLiteral("DELETE FROM information_pages")))
        return false;
    for (auto it = pages.constBegin(); it != pages.constEnd(); ++it) {
        // A page is stored as an array or an object; any other value, such as a string, is stored
        // as an empty object.
        const QJsonDocument content = it->isArray() ? QJsonDocument(it->toArray()) : QJsonDocument(it->toObject());
        if (!m_db.run(QStringLiteral("INSERT OR IGNORE INTO information_pages (name, content) VALUES (?, ?)"),
                      {it.key(), QString::fromUtf8(content.toJson(QJsonDocument::Compact))}))
            return false;
    }
    return true;
}

bool BackendState::setInformationPage(const QString &name, const QJsonValue &content)
{
    // Deleting first lets the ignoring insert in writeInformationPages act as a replace.
    if (!m_db.run(QStringLiteral("DELETE FROM information_pages WHERE name = ?"), {name}))
        return false;
    return writeInformationPages(QJsonObject{{name, content}}, false);
}

QJsonValue BackendState::informationPage(const QString &name) const
{
    auto query = m_db.run(QStringLiteral("SELECT content FROM information_pages WHERE name = ?"), {name});
    // Undefined covers both a missing page and a failed query.
    if (!query || !query->next())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonDocument document = QJsonDocument::fromJson(query->value(0).toString().toUtf8());
    if (document.isArray())
        return document.array();
    // Stored content that is not an array, including text that does not parse, comes back as an
    // empty object.
    return document.object();
}

bool BackendState::saveAccount(const Account &account)
{
    // Matches the row by customer_id and leaves the simulation column as it was stored.
    return bool(m_db.run(QStringLiteral("UPDATE accounts SET record = ?, password_hash = ?, facebook_id = ?,"
                                        " personal_card = ?, business_card = ? WHERE customer_id = ?"),
                         {jsonText(account.record), account.passwordHash, account.facebookId,
                          jsonText(account.personalCard), jsonText(account.businessCard), account.customerId()}));
}

// Searches every account, so a picture that another account still names is kept.
bool BackendState::namesPicture(const QString &path) const
{
    return std::any_of(m_accounts.cbegin(), m_accounts.cend(),
                       [&path](const Account &account) { return account.picturePaths().contains(path); });
}

// m_accounts must already hold the edited account when this runs. While it still holds before's
// paths, namesPicture finds each of them and nothing is removed.
void BackendState::removePicturesDropped(const Account &before, const Account &after)
{
    const QStringList kept = after.picturePaths();
    for (const QString &path : before.picturePaths()) {
        if (!path.isEmpty() && !kept.contains(path) && !namesPicture(path))
            m_uploads.remove(path);
    }
}

// Rebuilds m_accounts in the order rows were inserted. Any Account pointer handed out before this
// call no longer points into the list.
void BackendState::readAccounts()
{
    m_accounts.clear();
    auto query = m_db.run(QStringLiteral("SELECT record, password_hash, facebook_id, personal_card, business_card,"
                                         " simulation FROM accounts ORDER BY rowid"));
    while (query && query->next()) {
        Account account;
        account.record = jsonObject(query->value(0));
        account.passwordHash = query->value(1).toString();
        account.facebookId = query->value(2).toString();
        account.personalCard = jsonObject(query->value(3));
        account.businessCard = jsonObject(query->value(4));
        if (!query->value(5).isNull()) {
            QString error;
            account.simulation = Simulation::fromJson(jsonObject(query->value(5)), &error);
            // A stored script that no longer parses is logged, and the account is kept as a real
            // user.
            if (!account.simulation)
                qWarning("local backend: simulated person %s: %s", qPrintable(account.customerId()), qPrintable(error));
        }
        m_accounts.append(account);
    }
}

Account *BackendState::accountById(const QString &customerId)
{
    // Shares the const search and returns a writable pointer into m_accounts, which belongs to
    // this non-const object.
    return const_cast<Account *>(std::as_const(*this).accountById(customerId));
}

const Account *BackendState::accountById(const QString &customerId) const
{
    // Empty text never matches, even though an account whose customer_id is unusable also has an
    // empty customerId.
    if (customerId.isEmpty())
        return nullptr;
    for (const Account &account : m_accounts) {
        if (account.customerId() == customerId)
            return &account;
    }
    return nullptr;
}

Account *BackendState::accountByEmail(const QString &email)
{
    if (email.isEmpty())
        return nullptr;
    for (Account &account : m_accounts) {
        // Emails are compared case-insensitively, and the first match in m_accounts wins.
        if (account.record.value(QStringLiteral("email")).toString().compare(email, Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

Account *BackendState::accountByMobile(const QString &dialCode, const QString &mobile)
{
    const QString wantedCode = digitsOf(dialCode);
    const QString wantedNumber = digitsOf(mobile);
    // An empty result from digitsOf on either part means no account is found.
    if (wantedCode.isEmpty() || wantedNumber.isEmpty())
        return nullptr;
    for (Account &account : m_accounts) {
        // dial_code and mobile may be stored as numbers, so idText turns them into text before
        // digitsOf.
        if (digitsOf(idText(account.record.value(QStringLiteral("dial_code")))) == wantedCode
            && digitsOf(idText(account.record.value(QStringLiteral("mobile")))) == wantedNumber)
            return &account;
    }
    return nullptr;
}

Account *BackendState::accountByFacebookId(const QString &facebookId)
{
    if (facebookId.isEmpty())
        return nullptr;
    for (Account &account : m_accounts) {
        if (account.facebookId == facebookId)
            return &account;
    }
    return nullptr;
}

// The new id is one more than the largest numeric customer id, or 1 when there is none. For
// example, ids 3 and 7 give 8, and ids that are not numbers count as 0.
Account *BackendState::addAccount(const QJsonObject &record)
{
    qint64 next = 1;
    for (const Account &account : m_accounts)
        next = qMax(next, account.customerId().toLongLong() + 1);
    Account account;
    account.record = record;
    // The id is stored as a JSON number, which idText reads back as text.
    account.record.insert(QStringLiteral("customer_id"), next);
    if (!insertAccount(account, QJsonObject()))
        return nullptr;
    m_accounts.append(account);
    // The pointer goes into m_accounts and stays valid only until the list next changes.
    return &m_accounts.last();
}

bool BackendState::facebookTokenMatches(const QString &accessToken, const QString &facebookId) const
{
    if (accessToken.isEmpty() || facebookId.isEmpty())
        return false;
    // The token is looked up by its hash, and it matches only when that hash is stored for exactly
    // this facebook id.
    auto query = m_db.run(QStringLiteral("SELECT facebook_id FROM facebook_tokens WHERE token_sha256 = ?"),
                          {sha256Hex(accessToken)});
    return query && query->next() && query->value(0).toString() == facebookId;
}

void BackendState::addFacebookToken(const QString &accessToken, const QString &facebookId)
{
    // INSERT OR REPLACE moves a known token to the new facebook id. A failure here only produces
    // run's warning.
    m_db.run(QStringLiteral("INSERT OR REPLACE INTO facebook_tokens (token_sha256, facebook_id) VALUES (?, ?)"),
             {sha256Hex(accessToken), facebookId});
}

void BackendState::setLivePosition(const QString &customerId, const GeoPoint &position)
{
    // Kept only in memory: nothing writes it to the database, and loadFixture clears it.
    m_livePositions.insert(customerId, position);
}

void BackendState::clearLivePosition(const QString &customerId)
{
    m_livePositions.remove(customerId);
}

// A live position wins over a simulated one. A real user with no live position has no position at
// all.
const GeoPoint *BackendState::positionOf(const Account &account) const
{
    const auto live = m_livePositions.constFind(account.customerId());
    if (live != m_livePositions.constEnd())
        return &*live;
    return account.simulation ? &account.simulation->position : nullptr;
}

std::optional<GeoPoint> BackendState::position(const QString &customerId) const
{
    const Account *account = accountById(customerId);
    const GeoPoint *where = account ? positionOf(*account) : nullptr;
    // Returns a copy, so the result stays valid after the live positions change.
    return where ? std::optional<GeoPoint>(*where) : std::nullopt;
}

QStringList BackendState::customersNear(const QString &customerId, double radiusMetres) const
{
    const auto centre = position(customerId);
    if (!centre)
        return {};
    QList<QPair<double, QString>> near;
    for (const Account &account : m_accounts) {
        const QString id = account.customerId();
        if (id == customerId)
            continue;
        const GeoPoint *where = positionOf(account);
        // Accounts without a position are skipped; the 0 is never compared with the radius.
        const double distance = where ? centre->distanceTo(*where) : 0;
        if (where && distance <= radiusMetres)
            near.append({distance, id});
    }
    // stable_sort keeps accounts at equal distances in m_accounts order, so the result is
    // repeatable.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList ids;
    for (const auto &entry : near)
        ids.append(entry.second);
    return ids;
}

// Lists only the accounts whose script parsed when the accounts were last read.
QStringList BackendState::simulatedPeople() const
{
    QStringList ids;
    for (const Account &account : m_accounts) {
        if (account.simulation)
            ids.append(account.customerId());
    }
    return ids;
}
