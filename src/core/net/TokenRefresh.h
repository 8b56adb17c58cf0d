#pragma once
// The token refresh behind StoreManager::AuthenticationRefreshAPIAndType. One refresh runs at a
// time: a tag that arrives while one is in flight waits for it instead of spending the same
// refresh token a second time (a rotating backend would refuse that and end the session). When
// the refresh ends, every waiting tag is announced once:
//   "UpdateToken"         new tokens and the record are stored: repeat the request;
//   "TokenExpired"        the backend refused the refresh token (code 400005);
//   "TokenRefreshFailed"  no answer, or any other refusal: nothing changed, stop waiting.
#include <QObject>
#include <QStringList>
#include <functional>

class StoreManager;
struct BackendAnswer;

class TokenRefresh : public QObject
{
    Q_OBJECT
public:
    // The store's refresh, made on first use; it goes with the store.
    static TokenRefresh *of(StoreManager *store);

    void refresh(const QString &tag);
    // For a request refused with 410000 that was sent with `sentAccessToken`: when a refresh has
    // already replaced that token, "UpdateToken" is announced for the tag without another refresh
    // (which would retire the new pair under the requests using it); else a refresh as above.
    void refreshAfterRefusal(const QString &tag, const QString &sentAccessToken);
    bool isRunning() const { return m_running; }

    // True while "UpdateToken" for the tag is being announced: a request a screen starts then is
    // the repeat of one that expired.
    bool isAnnouncingNewTokensFor(const QString &tag) const { return !tag.isEmpty() && m_announcedTag == tag; }
    // A repeat that met 410000 again: the new tokens did not help and another refresh would only
    // go round. It ends as a refused refresh does, with "TokenExpired" for the tag.
    void refuseRepeat(const QString &tag);

    // Waits, as `observer`, for the notification that ends the refresh for `tag`, then stops
    // observing all three and calls `ended` once with that notification's name.
    static void whenEnded(QObject *observer, const QString &tag, const std::function<void(const QString &ending)> &ended);

private:
    explicit TokenRefresh(StoreManager *store);
    void handleAnswer(const BackendAnswer &answer);
    bool storeTokens(const BackendAnswer &answer);
    void announce(const QString &notification);

    StoreManager *m_store;
    QStringList m_waitingTags;
    QStringList m_replacedAccessTokens; // the last few that refreshes replaced, newest last
    QString m_announcedTag;
    bool m_running = false;
};
