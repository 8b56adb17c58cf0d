#pragma once
// The secure credential store (the phone's keychain) on the Secret Service through QtKeychain.
// Reads come from an in-memory copy loaded before the first screen; writes change the copy at once
// and reach the Secret Service in the order they were made. There is no plain-text fallback: when
// no Secret Service answers, values live in memory for this run only and the log says why.
#include <QHash>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace platform {

class SecureStore
{
public:
    static SecureStore &shared();

    // Loads the given keys from the Secret Service, waiting at most timeoutMs. Returns whether the
    // Secret Service answered.
    bool load(const QStringList &keys, int timeoutMs = 10000);

    QString stringForKey(const QString &key) const;   // "" when absent
    void setString(const QString &value, const QString &key);

    bool isPersistent() const { return m_persistent; }
    bool hasPendingWrites() const { return m_writing || !m_pending.isEmpty(); }
    // Waits until every write has reached the Secret Service (or failed), at most timeoutMs.
    bool waitForPendingWrites(int timeoutMs = 10000);

    // Forgets the in-memory copy, as a new run of the application starts without it.
    void forgetMemoryForTesting();

    static QString serviceName();

private:
    SecureStore() = default;
    void writeNext();
    void reportUnavailable(const QString &reason);

    QHash<QString, QString> m_values;
    QQueue<QPair<QString, QString>> m_pending;
    bool m_writing = false;
    bool m_persistent = true;
    bool m_reportedUnavailable = false;
};

} // namespace platform
