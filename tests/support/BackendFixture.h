#pragma once
// What suites against the local backend share: a local backend on a free port that the application's settings
// point at, a signed-in session, and a way to send one request and wait for its completion.
#include "LocalBackend.h"
#include "core/net/DataStoreClass.h"
#include "core/store/StoreManager.h"
#include "platform/storage/SecureStore.h"
#include "platform/net/URLSession.h"
#include "platform/storage/UserDefaults.h"
#include "support/AppHarness.h"

#include <QTest>
#include <memory>

namespace backendfixture {

// Starts the backend and points the application at it. Call from initTestCase.
// The secure store is the real one, under this process's own service name (see the harness).
inline std::unique_ptr<LocalBackend> startBackend()
{
    harness::initTestEnvironment();
    if (!platform::SecureStore::shared().load({QStringLiteral("auth_key"), QStringLiteral("refresh_token")}, 5000))
        qFatal("no Secret Service answered: run the tests through scripts/test.sh");
    auto backend = std::make_unique<LocalBackend>();
    if (!backend->start())
        qFatal("local backend: %s", qPrintable(backend->errorString()));
    qputenv("QUORVANTEL_BACKEND_URL", backend->baseUrl().toString().toUtf8());
    qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(backend->webSocketPort()));
    backend->setSimulationDelay(0);
    return backend;
}

// A signed-in session as the sign-in screen leaves it: the record (without tokens) in the user
// defaults, the tokens in the secure store and in the session store.
inline TokenStore::Pair signIn(LocalBackend &backend, const QString &customerId)
{
    const TokenStore::Pair tokens = backend.issueTokens(customerId);
    QJsonObject record = backend.state().accountById(customerId)->record;
    platform::UserDefaults::standard().setDictionary(record, QStringLiteral("userDetails"));
    platform::UserDefaults::standard().synchronize();
    platform::SecureStore::shared().setString(tokens.accessToken, QStringLiteral("auth_key"));
    platform::SecureStore::shared().setString(tokens.refreshToken, QStringLiteral("refresh_token"));
    StoreManager::shared()->global_auth_key = tokens.accessToken;
    StoreManager::shared()->global_refresh_token = tokens.refreshToken;
    return tokens;
}

inline void signOut()
{
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("userDetails"));
    platform::SecureStore::shared().setString(QString(), QStringLiteral("auth_key"));
    platform::SecureStore::shared().setString(QString(), QStringLiteral("refresh_token"));
    StoreManager::shared()->global_auth_key = QString();
    StoreManager::shared()->global_refresh_token = QString();
}

struct Completion
{
    bool done = false;
    QByteArray data;
    platform::HTTPURLResponse response;
    std::optional<platform::URLError> error;
};

// Sends the request on a new session and runs the event loop until it completes.
inline Completion send(const platform::URLRequest &request)
{
    auto result = std::make_shared<Completion>();
    auto task = DataStoreClass::sharedInstance().gettingURLSession()->dataTaskWithRequest(
        request, [result](const QByteArray &data, const platform::HTTPURLResponse &response,
                          const std::optional<platform::URLError> &error) {
            result->done = true;
            result->data = data;
            result->response = response;
            result->error = error;
        });
    task->resume();
    (void)QTest::qWaitFor([result] { return result->done; }, 10000);
    return *result;
}

} // namespace backendfixture
