/*
 * Runs the token refresh for each StoreManager, one at a time, for the tags that screens hand it.
 * refresh queues a tag and, when no refresh is running, sends a GET with the stored refresh token
 * and customer id. handleAnswer stores the new pair through storeTokens and picks the ending,
 * which announce posts once for every queued tag. m_replacedAccessTokens keeps the tokens that
 * refreshes retired, so refreshAfterRefusal can tell a request that only carried an old token from
 * one whose token truly expired.
 */
#include "core/net/TokenRefresh.h"

#include "core/net/BackendAnswer.h"
#include "core/net/DataStoreClass.h"
#include "core/net/FormBody.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/store/UserRecord.h"
#include "platform/foundation/Foundation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString kUserDetails = QStringLiteral("userDetails");
const QString kAuthKey = QStringLiteral("auth_key");
const QString kRefreshToken = QStringLiteral("refresh_token");
} // namespace

TokenRefresh *TokenRefresh::of(StoreManager *store)
{
    // Only a direct child of the store counts. A new one is parented to the store, so later calls
    // find it and it is deleted with the store.
    auto *refresh = store->findChild<TokenRefresh *>(QString(), Qt::FindDirectChildrenOnly);
    return refresh ? refresh : new TokenRefresh(store);
}

TokenRefresh::TokenRefresh(StoreManager *store) : QObject(store), m_store(store) {}

void TokenRefresh::refresh(const QString &tag)
{
    // A tag that is already waiting is not added again, so it is announced only once.
    if (!m_waitingTags.contains(tag))
        m_waitingTags.append(tag);
    if (m_running)
        return;
    m_running = true;

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (!defaults.hasObjectForKey(kUserDetails)) {
        // Nobody is signed in, so there is nothing to refresh; the waiting screens stop waiting
        // once the caller's handler has returned.
        QTimer::singleShot(0, this, [this] {
            m_running = false;
            announce(TokenNotifications::TokenRefreshFailed);
        });
        return;
    }
    const QJsonObject record = defaults.dictionaryForKey(kUserDetails);
    // Both values are percent-encoded, so a token holding "&" or "=" cannot add or cut a query
    // pair.
    const QString path = QStringLiteral("getToken?refresh_token=%1&customer_id=%2")
                             .arg(FormBody::encode(platform::SecureStore::shared().stringForKey(kRefreshToken)),
                                  FormBody::encode(platform::describe(record.value(QLatin1String("customer_id")))));

    DataStoreClass &builder = DataStoreClass::sharedInstance();
    QPointer<TokenRefresh> self(this);
    auto task = builder.gettingURLSession()->dataTaskWithRequest(
        builder.RefreshTokenRequest_GET(path),
        [self](const QByteArray &data, const platform::HTTPURLResponse &, const std::optional<platform::URLError> &error) {
            if (!self)
                return; // the store is gone: a new run has started
            // This is cleared before announcing, so a tag that an observer's handler hands back
            // starts a fresh refresh with the new tokens instead of waiting on one that has
            // already ended.
            self->m_running = false;
            if (error) {
                self->announce(TokenNotifications::TokenRefreshFailed);
                return;
            }
            // The answer carries tokens: it is never logged.
            self->handleAnswer(BackendAnswer::fromBody(data));
        });
    task->resume();
}

void TokenRefresh::refreshAfterRefusal(const QString &tag, const QString &sentAccessToken)
{
    // Every other case takes the full path through the store: a refresh in flight, no token sent
    // or held, or a sent token that no refresh has replaced. Example: a request sent with token A
    // is refused after a refresh swapped A for B; A is in the list, so the tag is told to repeat
    // with B.
    if (m_running || sentAccessToken.isEmpty() || m_store->global_auth_key.isEmpty()
        || !m_replacedAccessTokens.contains(sentAccessToken)) {
        m_store->AuthenticationRefreshAPIAndType(tag);
        return;
    }
    if (!m_waitingTags.contains(tag))
        m_waitingTags.append(tag);
    // After the caller's handler has returned, as a refresh's answer would be; a refresh started
    // meanwhile announces the tag itself.
    QTimer::singleShot(0, this, [this] {
        // A refresh started in the meantime already has the tag queued and announces it when it
        // ends.
        if (!m_running)
            announce(TokenNotifications::UpdateToken);
    });
}

void TokenRefresh::handleAnswer(const BackendAnswer &answer)
{
    // A success whose tokens are missing is not stored. Unless it also reads as a refused refresh
    // token, it ends as TokenRefreshFailed.
    if (answer.status && storeTokens(answer))
        announce(TokenNotifications::UpdateToken);
    else if (answer.isRefreshRefused())
        announce(TokenNotifications::TokenExpired);
    else
        announce(TokenNotifications::TokenRefreshFailed);
}

bool TokenRefresh::storeTokens(const BackendAnswer &answer)
{
    const QJsonObject data = answer.data.toObject();
    // A missing or non-text value reads as empty and so counts as absent.
    const QString accessToken = data.value(kAuthKey).toString();
    const QString refreshToken = data.value(kRefreshToken).toString();
    // A success without both tokens would overwrite a working session with nothing.
    if (accessToken.isEmpty() || refreshToken.isEmpty())
        return false;

    // At most eight retired tokens are kept. The ninth append makes nine and the oldest is
    // dropped; each call appends at most one, so one removal is enough.
    constexpr qsizetype kReplacedKept = 8;
    if (!m_store->global_auth_key.isEmpty())
        m_replacedAccessTokens.append(m_store->global_auth_key);
    if (m_replacedAccessTokens.size() > kReplacedKept)
        m_replacedAccessTokens.removeFirst();
    m_store->global_auth_key = accessToken;
    m_store->global_refresh_token = refreshToken;
    platform::SecureStore &secure = platform::SecureStore::shared();
    secure.setString(refreshToken, kRefreshToken);
    secure.setString(accessToken, kAuthKey);

    // The stored record stays unless the answer carries one (it holds the customer id that the
    // next refresh sends).
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (carriesUserRecord(data))
        defaults.setDictionary(userRecordFromAnswerData(data), kUserDetails);
    defaults.synchronize();
    return true;
}

void TokenRefresh::whenEnded(QObject *observer, const QString &tag,
                             const std::function<void(const QString &ending)> &ended)
{
    static const QStringList endings = {TokenNotifications::UpdateToken, TokenNotifications::TokenExpired,
                                        TokenNotifications::TokenRefreshFailed};
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    for (const QString &ending : endings) {
        center.addObserver(observer, ending, [observer, tag, ending, ended](const platform::Notification &notification) {
            if (notification.object.toString() != tag)
                return;
            // All three are dropped before `ended` runs, so `ended` can register this observer
            // again for a repeat without that registration being removed.
            for (const QString &name : endings)
                platform::NotificationCenter::defaultCenter().removeObserver(observer, name);
            ended(ending);
        });
    }
}

void TokenRefresh::announce(const QString &notification)
{
    // Tags that arrive from the observers' own handlers start the next refresh, with the new tokens.
    const QStringList tags = std::exchange(m_waitingTags, {});
    for (const QString &tag : tags) {
        // The tag is marked only while UpdateToken is posted for it, and the outer value is
        // restored afterwards, so an announce nested inside a handler leaves the mark correct.
        const QString outer = std::exchange(m_announcedTag,
                                            notification == TokenNotifications::UpdateToken ? tag : QString());
        platform::NotificationCenter::defaultCenter().postNotification(notification, tag);
        m_announcedTag = outer;
    }
}

void TokenRefresh::refuseRepeat(const QString &tag)
{
    // Posted directly; the waiting tags and the running flag are left as they are.
    platform::NotificationCenter::defaultCenter().postNotification(TokenNotifications::TokenExpired, tag);
}
