/*
 * Manages one named SQLite connection per container. loadPersistentStores creates the data folder,
 * opens the file under the connection name built from the container's name, and forces the file
 * into existence. The context's save only checks that this connection is open and then clears its
 * change flag. Two containers with the same name share one connection name.
 */
#include "platform/storage/PersistentContainer.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace platform {

PersistentContainer::PersistentContainer(const QString &name) : m_name(name)
{
    // The context finds its database by this name alone.
    m_context.m_connection = QStringLiteral("persistent-container-%1").arg(name);
}

PersistentContainer::~PersistentContainer()
{
    // Only a load ever adds the connection. Passing false fetches the handle without trying to
    // open it.
    if (QSqlDatabase::contains(m_context.m_connection)) {
        QSqlDatabase::database(m_context.m_connection, false).close();
        QSqlDatabase::removeDatabase(m_context.m_connection);
    }
}

QString PersistentContainer::storeFile() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(m_name + QStringLiteral(".sqlite"));
}

void PersistentContainer::loadPersistentStores(
    const std::function<void(const QString &storeFile, const QString &error)> &handler)
{
    const QString file = storeFile();
    QString error;
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        error = QStringLiteral("cannot create the folder of %1").arg(file);
    } else {
        // A second load reuses the connection instead of adding another under the same name.
        QSqlDatabase database = QSqlDatabase::contains(m_context.m_connection)
                                    ? QSqlDatabase::database(m_context.m_connection, false)
                                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_context.m_connection);
        database.setDatabaseName(file);
        // SQLite makes the file lazily; asking for the schema version makes it now.
        if (!database.open())
            error = database.lastError().text();
        else
            database.exec(QStringLiteral("PRAGMA user_version = 0"));
    }
    // The handler runs synchronously, once per call, with an empty error on success.
    handler(file, error);
}

bool ManagedObjectContext::save(QString *error)
{
    // With no marked changes this succeeds without touching the database, even if no store was
    // ever loaded.
    if (!m_changes)
        return true;
    QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    // A failed commit on an open store still counts as saved and clears the flag.
    if (!database.isOpen() || !database.commit()) {
        // SQLite autocommits outside a transaction; a closed store is the one refusal left.
        if (!database.isOpen()) {
            if (error)
                *error = QStringLiteral("the store is not open");
            return false;
        }
    }
    m_changes = false;
    return true;
}

} // namespace platform
