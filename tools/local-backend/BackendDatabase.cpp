#include "BackendDatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

namespace {

// Step i brings the database from schema version i to i + 1. A later table or column is a new
// step at the end; a step that has shipped never changes, or databases made by it would differ.
const QList<QStringList> &migrations()
{
    static const QList<QStringList> steps{
        // 1: accounts with their cards, sign-in tokens (kept as hashes), the shares between
        //    customers, and the records of uploaded images.
        {
            QStringLiteral("CREATE TABLE accounts ("
                           " customer_id TEXT PRIMARY KEY,"
                           " record TEXT NOT NULL," // the user record as answered at sign-in, JSON
                           " password_hash TEXT NOT NULL DEFAULT '',"
                           " facebook_id TEXT NOT NULL DEFAULT '',"
                           " personal_card TEXT NOT NULL DEFAULT '{}',"
                           " business_card TEXT NOT NULL DEFAULT '{}',"
                           " simulation TEXT)"), // a simulated person's script, JSON; else NULL
            QStringLiteral("CREATE TABLE facebook_tokens ("
                           " token_sha256 TEXT PRIMARY KEY, facebook_id TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE access_tokens ("
                           " token_sha256 TEXT PRIMARY KEY, customer_id TEXT NOT NULL,"
                           " expires_at INTEGER NOT NULL)"), // ms since the epoch, UTC
            QStringLiteral("CREATE TABLE refresh_tokens ("
                           " token_sha256 TEXT PRIMARY KEY, customer_id TEXT NOT NULL)"),
            // AUTOINCREMENT: an id once given is never given again, even after a reset.
            QStringLiteral("CREATE TABLE connections ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " from_customer_id TEXT NOT NULL, to_customer_id TEXT NOT NULL,"
                           " connection_type INTEGER NOT NULL, created_on INTEGER NOT NULL,"
                           " UNIQUE (from_customer_id, to_customer_id))"),
            QStringLiteral("CREATE TABLE connection_requests ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " from_customer_id TEXT NOT NULL, to_customer_id TEXT NOT NULL,"
                           " connection_type INTEGER NOT NULL, created_on INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE uploaded_images ("
                           " file_name TEXT PRIMARY KEY, customer_id TEXT NOT NULL,"
                           " mime_type TEXT NOT NULL, byte_count INTEGER NOT NULL,"
                           " created_on INTEGER NOT NULL)"),
        },
        // 2: the information pages (FAQ, about, contact), each its "data" as JSON text.
        {
            QStringLiteral("CREATE TABLE information_pages ("
                           " name TEXT PRIMARY KEY, content TEXT NOT NULL)"),
        },
        // 3: each access token names the refresh token issued with it, so a refresh can retire
        //    the access token of the pair it replaces. Tokens from before have none.
        {
            QStringLiteral("ALTER TABLE access_tokens ADD COLUMN refresh_sha256 TEXT NOT NULL DEFAULT ''"),
        },
    };
    return steps;
}

const QByteArray kSqliteHeader("SQLite format 3\0", 16);

} // namespace

int BackendDatabase::schemaVersion()
{
    return int(migrations().size());
}

BackendDatabase::BackendDatabase()
    : m_connectionName(QStringLiteral("local-backend-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

BackendDatabase::~BackendDatabase()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString BackendDatabase::path() const
{
    return QDir(m_folder).filePath(fileName());
}

bool BackendDatabase::open(const QString &folder, const std::function<bool()> &seed, QString *error)
{
    m_folder = folder;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make the data folder %1").arg(folder);
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        *error = QStringLiteral("the Qt SQLite driver is missing (Debian package libqt6sql6-sqlite)");
        return false;
    }
    if (!check(seed, error)) {
        m_db.close();
        *error += QStringLiteral(". The file is left as it was; to start over, move or delete the folder %1")
                      .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Cheaper commits; a crash still leaves a consistent database.
    run(QStringLiteral("PRAGMA journal_mode = WAL"));
    run(QStringLiteral("PRAGMA synchronous = NORMAL"));
    return true;
}

// Opens the file and refuses it, before writing a byte, unless it is this backend's database of
// this or an earlier schema; then upgrades it.
bool BackendDatabase::check(const std::function<bool()> &seed, QString *error)
{
    const QString file = path();
    QFile existing(file);
    if (existing.exists() && existing.size() > 0) {
        // SQLite would open any file and fail only at the first read; say plainly what it is.
        if (!existing.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the database %1: %2").arg(file, existing.errorString());
            return false;
        }
        if (existing.read(kSqliteHeader.size()) != kSqliteHeader) {
            *error = QStringLiteral("%1 is not an SQLite database").arg(file);
            return false;
        }
    }

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(file);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!m_db.open()) {
        *error = QStringLiteral("cannot open the database %1: %2").arg(file, m_db.lastError().text());
        return false;
    }

    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()
        || query.value(0).toString() != QLatin1String("ok")) {
        *error = QStringLiteral("the database %1 is damaged: %2")
                     .arg(file, query.lastError().isValid() ? query.lastError().text() : query.value(0).toString());
        return false;
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *error = QStringLiteral("cannot read the schema version of %1: %2").arg(file, query.lastError().text());
        return false;
    }
    const int version = query.value(0).toInt();
    if (version > schemaVersion()) {
        *error = QStringLiteral("the database %1 has schema version %2, newer than this backend's %3"
                                " (made by a later version of the backend)")
                     .arg(file).arg(version).arg(schemaVersion());
        return false;
    }
    if (version == 0) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next()) {
            *error = QStringLiteral("cannot read %1: %2").arg(file, query.lastError().text());
            return false;
        }
        if (query.value(0).toInt() > 0) {
            *error = QStringLiteral("%1 holds tables of another program, not this backend's").arg(file);
            return false;
        }
    }
    if (version > 0)
        return migrate(version, error);
    bool seeded = true;
    const bool made = inTransaction([&] { return migrate(0, error) && (seeded = seed()); });
    if (made)
        return true;
    if (!seeded)
        *error = QStringLiteral("cannot write the first rows of the database %1").arg(file);
    return false;
}

bool BackendDatabase::migrate(int fromVersion, QString *error)
{
    for (int version = fromVersion; version < schemaVersion(); ++version) {
        QString failure;
        const bool done = inTransaction([&] {
            QSqlQuery query(m_db);
            for (const QString &statement : migrations().at(version)) {
                if (!query.exec(statement)) {
                    failure = query.lastError().text();
                    return false;
                }
            }
            // A pragma takes no bound value; the number is this program's own.
            if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1))) {
                failure = query.lastError().text();
                return false;
            }
            return true;
        });
        if (!done) {
            *error = QStringLiteral("cannot bring the database %1 to schema version %2: %3")
                         .arg(path()).arg(version + 1).arg(failure);
            return false;
        }
    }
    return true;
}

std::optional<QSqlQuery> BackendDatabase::run(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(m_db);
    if (!query.prepare(sql)) {
        qWarning("local backend: database: %s", qPrintable(query.lastError().text()));
        return std::nullopt;
    }
    for (const QVariant &value : values) {
        // A null QString binds as SQL NULL; text is never NULL here (a plain QVariant() is).
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec()) {
        qWarning("local backend: database: %s", qPrintable(query.lastError().text()));
        return std::nullopt;
    }
    return query;
}

bool BackendDatabase::inTransaction(const std::function<bool()> &steps)
{
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        const bool done = steps();
        --m_transactionDepth;
        return done;
    }
    if (!m_db.transaction()) {
        qWarning("local backend: database: %s", qPrintable(m_db.lastError().text()));
        return false;
    }
    ++m_transactionDepth;
    const bool done = steps();
    --m_transactionDepth;
    if (!done) {
        m_db.rollback();
        return false;
    }
    if (!m_db.commit()) {
        qWarning("local backend: database: %s", qPrintable(m_db.lastError().text()));
        m_db.rollback();
        return false;
    }
    return true;
}
