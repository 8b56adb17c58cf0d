#pragma once
// The backend's SQLite database in its data folder: one connection, the schema and its upgrades.
// The state classes keep their rows here; everything runs on the thread that opened it.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class BackendDatabase
{
public:
    // The schema this backend writes; a database of a later version is refused.
    static int schemaVersion();
    static QString fileName() { return QStringLiteral("backend.sqlite"); }

    BackendDatabase();
    ~BackendDatabase();
    BackendDatabase(const BackendDatabase &) = delete;
    BackendDatabase &operator=(const BackendDatabase &) = delete;

    // Opens the database in the folder (both made when missing) and brings an older schema up
    // to date. A database made from nothing gets its first rows from seed, in the same
    // transaction as its schema. A file that is not this backend's database, is damaged or is of
    // a later schema is refused and left exactly as it was: false, with the reason in *error.
    bool open(const QString &folder, const std::function<bool()> &seed, QString *error);
    bool isOpen() const { return m_db.isOpen(); }
    QString path() const;

    // Runs one statement with its values bound in order. A failure is logged as a warning and
    // gives nullopt.
    std::optional<QSqlQuery> run(const QString &sql, const QVariantList &values = {}) const;
    // Runs the steps as one transaction: all of them, or none when one gives false. Inside
    // another transaction the steps join it.
    bool inTransaction(const std::function<bool()> &steps);

private:
    bool check(const std::function<bool()> &seed, QString *error);
    bool migrate(int fromVersion, QString *error);

    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_folder;
    int m_transactionDepth = 0;
};
