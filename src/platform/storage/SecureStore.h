#pragma once
// The secure credential store (the phone's keychain) on the Secret Service through QtKeychain.
// Reads come from an in-memory copy loaded before the first screen; writes change the copy at once
// and reach the Secret Service in the order they were made. There is no plain-text fallback: when
// no Secret Service answers, values live in memory for this run only and the log says why.
// Every keychain job runs on the store's own thread, so a load can go on while the main thread
// builds the first screen; the first use of the store waits for that load.
#include <QDeadlineTimer>
#include <QHash>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QThread;

namespace platform {

class SecureStore
{
public:
    static SecureStore &shared();

    // Starts loading the given keys from the Secret Service and returns at once. The first use of
    // the store afterwards waits for the answer, at most timeoutMs from now.
    void beginLoad(const QStringList &keys, int timeoutMs = 10000);
    // Loads the given keys from the Secret Service, waiting at most timeoutMs. Returns whether the
    // Secret Service answered.
    bool load(const QStringList &keys, int timeoutMs = 10000);

    QString stringForKey(const QString &key);   // "" when absent
    void setString(const QString &value, const QString &key);

    bool isPersistent();
    bool hasPendingWrites() const { return m_writing || !m_pending.isEmpty(); }
    // Waits until every write has reached the Secret Service (or failed), at most timeoutMs.
    bool waitForPendingWrites(int timeoutMs = 10000);

    // Forgets the in-memory copy, as a new run of the application starts without it.
    void forgetMemoryForTesting();

    static QString serviceName();

private:
    struct PendingLoad;

    SecureStore() = default;
    ~SecureStore();
    // Waits for the load begun last, if any, and takes its values; returns whether it answered.
    bool finishLoad();
    void writeNext();
    void writeFinished(bool failed, const QString &error);
    void runOnKeychainThread(std::function<void()> work);
    void reportUnavailable(const QString &reason);

    QHash<QString, QString> m_values;
    QQueue<QPair<QString, QString>> m_pending;
    bool m_writing = false;
    bool m_persistent = true;
    bool m_reportedUnavailable = false;
    std::shared_ptr<PendingLoad> m_load;
    QDeadlineTimer m_loadDeadline;
    int m_loadTimeoutMs = 0;
    QThread *m_thread = nullptr;
    QObject *m_keychainContext = nullptr; // lives on m_thread: the jobs are started there
    QObject *m_mainContext = nullptr;     // lives on the main thread: the write answers come back there
};

} // namespace platform
