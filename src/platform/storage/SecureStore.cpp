#include "platform/storage/SecureStore.h"

#include "platform/foundation/ApplicationEnd.h"
#include "platform/foundation/DebugLog.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace platform {

// The answers of one load, filled on the keychain thread and taken on the main thread.
struct SecureStore::PendingLoad
{
    QMutex mutex;
    QHash<QString, QString> values;
    int outstanding = 0;
    bool answered = true;
    QString failure;
    QSemaphore done; // released once every key has its answer
};

SecureStore &SecureStore::shared()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static SecureStore *const store = new SecureStore;
    return *store;
}

void SecureStore::close(int timeoutMs)
{
    waitForPendingWrites(timeoutMs);
    if (!m_thread)
        return;
    m_thread->quit();
    // A job stuck in a call to the Secret Service must not hold the end: the thread is then left
    // to the end of the process.
    if (m_thread->wait(QDeadlineTimer(2000)))
        delete m_thread;
    m_thread = nullptr;
    m_keychainContext = nullptr; // deleted on its thread as the thread finished
}

QString SecureStore::serviceName()
{
    // Test runs name their own service, so suites running side by side keep apart entries.
    const QString override = qEnvironmentVariable("QUORVANTEL_SECURE_STORE_SERVICE");
    return override.isEmpty() ? QStringLiteral("Quorvantel") : override;
}

QObject *SecureStore::mainContext()
{
    if (!m_mainContext)
        m_mainContext = new QObject;
    return m_mainContext;
}

void SecureStore::runOnKeychainThread(std::function<void()> work)
{
    if (!m_thread) {
        mainContext();
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("SecureStore"));
        m_keychainContext = new QObject;
        m_keychainContext->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_keychainContext, &QObject::deleteLater);
        m_thread->start();
        callBeforeTheApplicationEnds([] { shared().close(); });
    }
    QMetaObject::invokeMethod(m_keychainContext, std::move(work), Qt::QueuedConnection);
}

void SecureStore::beginLoad(const QStringList &keys, int timeoutMs)
{
    finishLoad(); // one load at a time, in the order asked
    auto load = std::make_shared<PendingLoad>();
    load->outstanding = int(keys.size());
    m_load = load;
    m_loadDeadline = QDeadlineTimer(timeoutMs);
    m_loadTimeoutMs = timeoutMs;
    QObject *answers = mainContext();
    // Waiters hear of the end from the event loop: when the last answer is in, or at the deadline.
    QTimer::singleShot(timeoutMs, answers, [this, load] { loadEnded(load); });
    if (keys.isEmpty()) {
        load->done.release();
        QMetaObject::invokeMethod(answers, [this, load] { loadEnded(load); }, Qt::QueuedConnection);
        return;
    }
    m_askKeyring = [this, load, keys, answers, service = serviceName()] {
        runOnKeychainThread([this, load, keys, answers, service] {
            for (const QString &key : keys) {
                auto *job = new QKeychain::ReadPasswordJob(service);
                job->setAutoDelete(true);
                job->setInsecureFallback(false);
                job->setKey(key);
                QObject::connect(job, &QKeychain::Job::finished, [this, load, key, answers](QKeychain::Job *finished) {
                    const auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
                    QMutexLocker locker(&load->mutex);
                    if (read->error() == QKeychain::NoError)
                        load->values.insert(key, read->textData());
                    else if (read->error() != QKeychain::EntryNotFound) {
                        load->answered = false;
                        load->failure = read->errorString();
                    }
                    if (--load->outstanding == 0) {
                        load->done.release();
                        QMetaObject::invokeMethod(answers, [this, load] { loadEnded(load); }, Qt::QueuedConnection);
                    }
                });
                job->start();
            }
        });
    };
    // Asked from the event loop: once the caller's work in hand is done.
    QMetaObject::invokeMethod(answers, [this] { askKeyring(); }, Qt::QueuedConnection);
}

void SecureStore::askKeyring()
{
    if (auto ask = std::exchange(m_askKeyring, nullptr))
        ask();
}

bool SecureStore::load(const QStringList &keys, int timeoutMs)
{
    beginLoad(keys, timeoutMs);
    return finishLoad();
}

bool SecureStore::finishLoad()
{
    if (!m_load)
        return m_persistent;
    askKeyring();
    const std::shared_ptr<PendingLoad> load = std::exchange(m_load, nullptr);
    // A plain wait, not an event loop: nothing else of the application runs meanwhile.
    const bool arrived = load->done.tryAcquire(1, int(qMax<qint64>(0, m_loadDeadline.remainingTime())));
    QMutexLocker locker(&load->mutex);
    for (auto it = load->values.cbegin(); it != load->values.cend(); ++it)
        m_values.insert(it.key(), it.value());
    bool answered = load->answered;
    QString failure = load->failure;
    if (!arrived) {
        answered = false;
        failure = QStringLiteral("no answer within %1 ms").arg(m_loadTimeoutMs);
    }
    // Answers arriving after the wait gave up go nowhere.
    load->outstanding = -1;
    locker.unlock();
    if (!answered)
        reportUnavailable(failure);
    m_persistent = answered;
    // Whoever waits for the end hears of it from the event loop, never from inside this read.
    if (!m_loadWaiters.isEmpty())
        QMetaObject::invokeMethod(mainContext(), [this] { runLoadWaiters(); }, Qt::QueuedConnection);
    return answered;
}

void SecureStore::loadEnded(const std::shared_ptr<PendingLoad> &load)
{
    if (m_load != load)
        return; // ended already, by a reader that waited for it
    finishLoad();
    runLoadWaiters();
}

void SecureStore::whenLoaded(QObject *context, std::function<void()> loaded)
{
    if (!isLoading()) {
        loaded();
        return;
    }
    m_loadWaiters.append({QPointer<QObject>(context), std::move(loaded)});
}

void SecureStore::runLoadWaiters()
{
    if (isLoading())
        return; // a newer load began meanwhile: they wait for that one
    const auto waiters = std::exchange(m_loadWaiters, {});
    for (const auto &waiter : waiters) {
        if (waiter.first)
            waiter.second();
    }
}

QString SecureStore::stringForKey(const QString &key)
{
    finishLoad();
    return m_values.value(key);
}

bool SecureStore::isPersistent()
{
    finishLoad();
    return m_persistent;
}

void SecureStore::setString(const QString &value, const QString &key)
{
    finishLoad();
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
    const QPair<QString, QString> write = m_pending.dequeue();
    if (m_refuseWrites) {
        QMetaObject::invokeMethod(
            mainContext(), [this] { writeFinished(true, QStringLiteral("the write was refused")); },
            Qt::QueuedConnection);
        m_writeAnswers.release();
        return;
    }
    runOnKeychainThread([this, key = write.first, value = write.second, service = serviceName()] {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        job->setTextData(value);
        QObject::connect(job, &QKeychain::Job::finished, [this](QKeychain::Job *finished) {
            const bool failed = finished->error() != QKeychain::NoError;
            const QString error = finished->errorString();
            QMetaObject::invokeMethod(m_mainContext, [this, failed, error] { writeFinished(failed, error); },
                                      Qt::QueuedConnection);
            m_writeAnswers.release();
        });
        job->start();
    });
}

void SecureStore::writeFinished(bool failed, const QString &error)
{
    if (failed) {
        // Later writes would fail the same way; keep the values in memory for this run.
        reportUnavailable(error);
        m_persistent = false;
        m_pending.clear();
    }
    writeNext();
}

bool SecureStore::waitForPendingWrites(int timeoutMs)
{
    finishLoad();
    if (!m_mainContext)
        return true; // nothing was ever written
    // Each answer is a call queued to the main context, counted once queued: only those calls are
    // taken, and each may start the next write. Counts of answers the event loop took are dropped
    // first; the calls queued by then are taken right after.
    const QDeadlineTimer deadline(timeoutMs);
    m_writeAnswers.tryAcquire(m_writeAnswers.available());
    QCoreApplication::sendPostedEvents(m_mainContext, QEvent::MetaCall);
    while (hasPendingWrites() && m_writeAnswers.tryAcquire(1, int(qMax<qint64>(0, deadline.remainingTime()))))
        QCoreApplication::sendPostedEvents(m_mainContext, QEvent::MetaCall);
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
    m_refuseWrites = false;
}

} // namespace platform
