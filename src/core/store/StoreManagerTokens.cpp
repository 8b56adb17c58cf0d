// StoreManager's restore of the tokens kept in the secure store.
#include "core/store/StoreManager.h"

#include "platform/storage/SecureStore.h"

namespace {
const QString kAuthKey = QStringLiteral("auth_key");
const QString kRefreshToken = QStringLiteral("refresh_token");
} // namespace

void StoreManager::restoreTokensFromSecureStore()
{
    // The first frame does not wait for the keyring: while it reads, the tokens come in when it
    // answers; otherwise at once.
    m_tokensPending = true;
    platform::SecureStore::shared().whenLoaded(this, [this] { takeRestoredTokens(); });
}

void StoreManager::takeRestoredTokens()
{
    if (!std::exchange(m_tokensPending, false))
        return;
    platform::SecureStore &secure = platform::SecureStore::shared();
    global_refresh_token = secure.stringForKey(kRefreshToken);
    global_auth_key = secure.stringForKey(kAuthKey);
}

void StoreManager::whenTokensLoaded(QObject *context, std::function<void()> ready)
{
    if (!m_tokensPending) {
        ready();
        return;
    }
    // The restore's own waiter asked first, so the tokens are in before `ready` runs; taking them
    // here as well keeps that true whatever the order.
    platform::SecureStore::shared().whenLoaded(context, [this, ready = std::move(ready)] {
        takeRestoredTokens();
        ready();
    });
}
