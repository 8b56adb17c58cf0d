#include "core/net/BackendCallRun.h"

#include "core/net/DataStoreClass.h"
#include "core/net/RetryTags.h"
#include "core/net/TokenRefresh.h"
#include "core/store/StoreManager.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <memory>

using OverlayHide = BackendCall::OverlayHide;

// A child of the view: when the screen goes, so does the run, and its answer is dropped.
BackendCallRun::BackendCallRun(BackendCall call)
    : QObject(call.m_view.data()), m_call(std::move(call)),
      m_isRepeat(TokenRefresh::of(StoreManager::shared())->isAnnouncingNewTokensFor(m_call.m_retryTag))
{
}

BackendCallRun::~BackendCallRun()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void BackendCallRun::start()
{
    if (m_call.m_showOverlay)
        platform::ProgressHUD::show(m_call.m_view, true);
    StoreManager *store = StoreManager::shared();
    if (!store->tokensLoading()) {
        send();
        return;
    }
    // A stored session's tokens are still on their way from the keyring: the request waits for
    // them in the event loop, then goes once with the token that came. Without tokens the session
    // is over (the start ends it) and nothing goes out.
    store->whenTokensLoaded(this, [this] {
        const StoreManager *session = StoreManager::shared();
        if (!session->hasSessionTokens()) {
            hideOverlay();
            deleteLater();
            return;
        }
        if (m_call.m_request.hasHTTPHeaderField("authentication"))
            m_call.m_request.setValue(session->global_auth_key.toUtf8(), "authentication");
        send();
    });
}

void BackendCallRun::send()
{
    DataStoreClass &builder = DataStoreClass::sharedInstance();
    QPointer<BackendCallRun> self(this);
    auto task = builder.gettingURLSession()->dataTaskWithRequest(
        m_call.m_request,
        [self](QByteArray data, const platform::HTTPURLResponse &response,
               const std::optional<platform::URLError> &error) {
            if (self) {
                self->m_httpStatus = response.statusCode;
                self->handleCompletion(std::move(data), error);
            }
        });
    task->resume();
}

void BackendCallRun::handleCompletion(QByteArray data, const std::optional<platform::URLError> &error)
{
    if (error) {
        hideOverlay();
        deleteLater();
        if (m_call.m_transportError)
            m_call.m_transportError();
        return;
    }
    if (m_call.m_prepare && data.size() >= BackendCall::offMainThreadBytes()) {
        prepareOffMainThread(std::move(data));
        return;
    }
    BackendAnswer answer = BackendAnswer::fromBody(data);
    // The parsed answer is all that is read from here on: the body goes before the handlers run.
    data = QByteArray();
    if (m_call.m_prepare && answer.status)
        m_call.m_prepare(answer);
    handleParsed(answer);
}

void BackendCallRun::prepareOffMainThread(QByteArray data)
{
    // The pointer is made and read on the main thread only; the worker just carries it.
    QPointer<BackendCallRun> self(this);
    BackendCall::Handler prepare = m_call.m_prepare;
    QThreadPool::globalInstance()->start([self, prepare = std::move(prepare), data = std::move(data)]() mutable {
        auto answer = std::make_shared<BackendAnswer>(BackendAnswer::fromBody(data));
        data = QByteArray();
        if (answer->status)
            prepare(*answer);
        // Back to the main thread, which outlives every answer (the application waits for the
        // pool as it ends); a run whose screen has gone meanwhile gets nothing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, answer = std::move(answer)] {
                if (self)
                    self->handleParsed(*answer);
            },
            Qt::QueuedConnection);
    });
}

void BackendCallRun::handleParsed(BackendAnswer &answer)
{
    if (!m_call.m_label.isEmpty())
        platform::DebugLog::log([&] { return answer.logLine(m_call.m_label); });
    if (m_call.m_overlayHide == OverlayHide::BeforeHandling)
        hideOverlay();

    QPointer<BackendCallRun> self(this);
    const bool refreshing = handleAnswer(answer);
    if (!self)
        return; // a handler took the screen down

    if (m_call.m_overlayHide == OverlayHide::AfterHandling
        || (m_call.m_overlayHide == OverlayHide::KeepWhileRefreshing && !refreshing))
        hideOverlay();
    if (!refreshing)
        deleteLater();
}

bool BackendCallRun::handleAnswer(BackendAnswer &answer)
{
    if (answer.status) {
        if (m_call.m_success)
            m_call.m_success(answer);
        return false;
    }
    QPointer<BackendCallRun> self(this);
    if (m_call.m_failure)
        m_call.m_failure(answer);
    if (!self)
        return false;
    if (answer.isAccessTokenExpired() && !m_call.m_retryTag.isEmpty()) {
        if (m_isRepeat) {
            // Refused again with the new tokens: one refresh per request, no loop.
            hideOverlay();
            TokenRefresh::of(StoreManager::shared())->refuseRepeat(m_call.m_retryTag);
            return false;
        }
        waitForRefresh();
        TokenRefresh::of(StoreManager::shared())
            ->refreshAfterRefusal(m_call.m_retryTag,
                                  QString::fromUtf8(m_call.m_request.valueForHTTPHeaderField("authentication")));
        return true;
    }
    platform::Toast::show(m_call.m_view, refusalText(answer), BackendCall::kToastDelay);
    return false;
}

QString BackendCallRun::refusalText(const BackendAnswer &answer) const
{
    // A body that is no envelope (a proxy's error page) has no message of its own.
    if (!answer.json.isObject())
        return QStringLiteral("Unexpected answer from the server (HTTP %1).").arg(m_httpStatus);
    return answer.message;
}

void BackendCallRun::waitForRefresh()
{
    // The screen's own observer repeats the request on "UpdateToken"; this run only makes sure
    // the overlay does not outlive a refresh that got nowhere or ended the session.
    TokenRefresh::whenEnded(this, m_call.m_retryTag, [this](const QString &ending) {
        if (ending != TokenNotifications::UpdateToken)
            hideOverlay();
        deleteLater();
    });
}

void BackendCallRun::hideOverlay()
{
    if (m_call.m_view)
        platform::ProgressHUD::hide(m_call.m_view, true);
}
