#pragma once
// The secure credential store (the phone's keychain) on the Secret Service through QtKeychain.
// Reads come from an in-memory copy loaded before the first screen; writes change the copy at once
// and reach the Secret Service in the order they were made. There is no plain-text fallback: when
// no Secret Service answers, values live in memory for this run only and the log says why.
// Every keychain job runs on the store's own thread, so a load can go on while the main thread
// paints the first screen; a reader that cannot wait asks to be told when it is over (whenLoaded),
// and only a plain read in the meantime waits for it.
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QSemaphore>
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

    // Begins loading the given keys from the Secret Service and returns at once. The store's thread
    // is asked once the caller has handed back to the event loop, so the work in hand (building the
    // first screen) does not share the machine with the keyring's start; a plain use of the store
    // before then asks at once. A plain use waits for the answer, at most timeoutMs from now;
    // whenLoaded does not.
    void beginLoad(const QStringList &keys, int timeoutMs = 10000);
    // Loads the given keys from the Secret Service, waiting at most timeoutMs. Returns whether the
    // Secret Service answered.
    bool load(const QStringList &keys, int timeoutMs = 10000);
    // A load begun with beginLoad has not ended yet (no answer, time not up, nobody waited for it).
    bool isLoading() const { return m_load != nullptr; }
    // Runs `loaded` on the main thread, from the event loop, once the load ends: its answers are in
    // or its time is up. Runs it at once when no load is going on; drops it when `context` goes
    // first. Waiters run in the order they asked.
    void whenLoaded(QObject *context, std::function<void()> loaded);

    QString stringForKey(const QString &key);   // "" when absent
    void setString(const QString &value, const QString &key);

    bool isPersistent();
    bool hasPendingWrites() const { return m_writing || !m_pending.isEmpty(); }
    // Waits until every write has reached the Secret Service (or failed), at most timeoutMs. Only
    // the store's own answers are taken meanwhile, never the event loop's other work, so it may
    // wait where no event loop can run (as the process ends).
    bool waitForPendingWrites(int timeoutMs = 10000);
    // The end of the run: writes on their way land (at most timeoutMs), then the store's thread
    // stops. A later use starts it again. Done as the application object ends, or earlier.
    void close(int timeoutMs = 10000);

    // Forgets the in-memory copy, as a new run of the application starts without it.
    void forgetMemoryForTesting();
    // Every write from now on fails as a Secret Service that refuses it does (a keyring the user
    // would not create): the values stay in memory for this run. Off again at forgetMemoryForTesting.
    void refuseWritesForTesting() { m_refuseWrites = true; }

    static QString serviceName();

private:
    struct PendingLoad;

    SecureStore() = default;
    // Waits for the load begun last, if any, and takes its values; returns whether it answered.
    bool finishLoad();
    // Hands the load begun last to the store's thread, if that has not happened yet.
    void askKeyring();
    void writeNext();
    void writeFinished(bool failed, const QString &error);
    void runOnKeychainThread(std::function<void()> work);
    QObject *mainContext();
    // The load's answers are in, or its time is up: ends it, then runs the waiters.
    void loadEnded(const std::shared_ptr<PendingLoad> &load);
    void runLoadWaiters();
    void reportUnavailable(const QString &reason);

    QHash<QString, QString> m_values;
    QQueue<QPair<QString, QString>> m_pending;
    bool m_writing = false;
    bool m_persistent = true;
    bool m_reportedUnavailable = false;
    bool m_refuseWrites = false;
    QList<QPair<QPointer<QObject>, std::function<void()>>> m_loadWaiters;
    std::shared_ptr<PendingLoad> m_load;
    std::function<void()> m_askKeyring; // the load begun last, not yet handed to the store's thread
    QDeadlineTimer m_loadDeadline;
    int m_loadTimeoutMs = 0;
    QThread *m_thread = nullptr;
    QObject *m_keychainContext = nullptr; // lives on m_thread: the jobs are started there
    QObject *m_mainContext = nullptr;     // lives on the main thread: the write answers come back there
    QSemaphore m_writeAnswers;            // one release for each write answer sent to m_mainContext
};

} // namespace platform
