#include "platform/storage/SecureStore.h"

#include "platform/foundation/DebugLog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace platform {

SecureStore &SecureStore::shared()
{
    static SecureStore store;
    return store;
}

QString SecureStore::serviceName()
{
    // Test runs name their own service, so suites running side by side keep apart entries.
    const QString override = qEnvironmentVariable("QUORVANTEL_SECURE_STORE_SERVICE");
    return override.isEmpty() ? QStringLiteral("Quorvantel") : override;
}

bool SecureStore::load(const QStringList &keys, int timeoutMs)
{
    QEventLoop loop;
    int outstanding = 0;
    bool answered = true;
    QString failure;
    for (const QString &key : keys) {
        auto *job = new QKeychain::ReadPasswordJob(serviceName());
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        ++outstanding;
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&, key](QKeychain::Job *finished) {
            const auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
            if (read->error() == QKeychain::NoError)
                m_values.insert(key, read->textData());
            else if (read->error() != QKeychain::EntryNotFound) {
                answered = false;
                failure = read->errorString();
            }
            if (--outstanding == 0)
                loop.quit();
        });
        job->start();
    }
    if (outstanding > 0) {
        QTimer::singleShot(timeoutMs, &loop, [&] {
            answered = false;
            failure = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
            loop.quit();
        });
        loop.exec();
    }
    if (!answered)
        reportUnavailable(failure);
    m_persistent = answered;
    return answered;
}

QString SecureStore::stringForKey(const QString &key) const
{
    return m_values.value(key);
}

void SecureStore::setString(const QString &value, const QString &key)
{
    m_values.insert(key, value);
    if (!m_persistent)
        return;
    m_pending.enqueue({key, value});
    if (!m_writing)
        writeNext();
}

void SecureStore::writeNext()
{
    if (m_pending.isEmpty()) {
        m_writing = false;
        return;
    }
    m_writing = true;
    const auto [key, value] = m_pending.dequeue();
    auto *job = new QKeychain::WritePasswordJob(serviceName());
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, [this](QKeychain::Job *finished) {
        if (finished->error() != QKeychain::NoError) {
            // Later writes would fail the same way; keep the values in memory for this run.
            reportUnavailable(finished->errorString());
            m_persistent = false;
            m_pending.clear();
        }
        writeNext();
    });
    job->start();
}

bool SecureStore::waitForPendingWrites(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (hasPendingWrites() && clock.elapsed() < timeoutMs)
        QEventLoop().processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return !hasPendingWrites();
}

void SecureStore::reportUnavailable(const QString &reason)
{
    if (m_reportedUnavailable)
        return;
    m_reportedUnavailable = true;
    DebugLog::warning(QStringLiteral("Secure store: no Secret Service answered (%1); the session is kept in memory "
                                     "for this run only and will not survive a restart")
                          .arg(reason));
}

void SecureStore::forgetMemoryForTesting()
{
    waitForPendingWrites();
    m_values.clear();
    m_persistent = true;
    m_reportedUnavailable = false;
}

} // namespace platform
