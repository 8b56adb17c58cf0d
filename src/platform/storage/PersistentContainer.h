#pragma once
// The persistent container: a SQLite store file under the application's data folder. The
// application defines no tables, so its context has changes only when a caller says so.
#include <QString>
#include <functional>

namespace platform {

class ManagedObjectContext
{
public:
    bool hasChanges() const { return m_changes; }
    void markChanged() { m_changes = true; }
    // Saves pending changes; false with the reason when the store refuses.
    bool save(QString *error = nullptr);

private:
    friend class PersistentContainer;
    QString m_connection;
    bool m_changes = false;
};

class PersistentContainer
{
public:
    explicit PersistentContainer(const QString &name);
    ~PersistentContainer();

    // Opens (and on first use creates) the store; the handler gets its file and "" or an error.
    void loadPersistentStores(const std::function<void(const QString &storeFile, const QString &error)> &handler);
    ManagedObjectContext &viewContext() { return m_context; }
    QString name() const { return m_name; }
    QString storeFile() const;

private:
    QString m_name;
    ManagedObjectContext m_context;
};

} // namespace platform
