// StoreManager's token refresh; the work is in TokenRefresh.
#include "core/net/TokenRefresh.h"
#include "core/store/StoreManager.h"

void StoreManager::AuthenticationRefreshAPIAndType(const QString &tag)
{
    TokenRefresh::of(this)->refresh(tag);
}
