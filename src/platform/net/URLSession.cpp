#include "platform/net/URLSession.h"

#include "platform/foundation/ApplicationEnd.h"
#include "platform/net/ReplyBounds.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Every session made, for the end of the run; a session that is gone drops out on the next one.
std::vector<std::weak_ptr<URLSession>> &allSessions()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static auto *const sessions = new std::vector<std::weak_ptr<URLSession>>;
    return *sessions;
}


bool sameField(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Only failures to get an answer count as errors: an HTTP answer with a 4xx or 5xx status
// still carries a body that the caller reads. Qt names most of those statuses as content or
// server errors, but 400 and 418 as a protocol error and 407 as a proxy error.
bool isHTTPAnswer(QNetworkReply::NetworkError error, bool hasStatus)
{
    const int code = int(error);
    const bool content = code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError
                         && code != QNetworkReply::ContentReSendError;
    const bool server = code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError;
    const bool namedOtherwise = error == QNetworkReply::ProtocolInvalidOperationError
                                || error == QNetworkReply::ProxyAuthenticationRequiredError;
    // A redirect the session would not follow (to another origin) is the answer the server gave.
    const bool refusedRedirect = error == QNetworkReply::InsecureRedirectError;
    return hasStatus && (content || server || namedOtherwise || refusedRedirect);
}

} // namespace

QByteArray headerValue(const HTTPHeaderFields &fields, const QByteArray &name)
{
    for (const auto &field : fields)
        if (sameField(field.first, name))
            return field.second;
    return QByteArray();
}

void URLRequest::setValue(const QByteArray &value, const QByteArray &field)
{
    for (auto &existing : allHTTPHeaderFields) {
        if (sameField(existing.first, field)) {
            existing.second = value;
            return;
        }
    }
    allHTTPHeaderFields.append({field, value});
}

void URLRequest::addValue(const QByteArray &value, const QByteArray &field)
{
    for (auto &existing : allHTTPHeaderFields) {
        if (sameField(existing.first, field)) {
            existing.second += ',' + value;
            return;
        }
    }
    allHTTPHeaderFields.append({field, value});
}

QByteArray URLRequest::valueForHTTPHeaderField(const QByteArray &field) const
{
    return headerValue(allHTTPHeaderFields, field);
}

bool URLRequest::hasHTTPHeaderField(const QByteArray &field) const
{
    return std::any_of(allHTTPHeaderFields.begin(), allHTTPHeaderFields.end(),
                       [&](const auto &existing) { return sameField(existing.first, field); });
}

QByteArray HTTPURLResponse::valueForHTTPHeaderField(const QByteArray &field) const
{
    return headerValue(allHeaderFields, field);
}

URLSession::URLSession(const URLSessionConfiguration &configuration)
    : m_configuration(configuration), m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

URLSession::~URLSession() = default;

std::shared_ptr<URLSession> URLSession::sessionWithDefaultConfiguration()
{
    return sessionWithConfiguration(URLSessionConfiguration());
}

std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration &configuration)
{
    // Completions arrive on the thread of the manager, which must be the main thread.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    std::shared_ptr<URLSession> session(new URLSession(configuration));
    // Whatever is still running (or just finished) when the application object goes, goes with it:
    // a process that ends without the quit path (a test, say) leaves no session behind either.
    callBeforeTheApplicationEnds(&URLSession::invalidateAndCancelAllSessions);
    std::erase_if(allSessions(), [](const std::weak_ptr<URLSession> &known) { return known.expired(); });
    allSessions().push_back(session);
    return session;
}

void URLSession::invalidateAndCancel()
{
    // The tasks may hold the last references to this session.
    const std::shared_ptr<URLSession> keep = shared_from_this();
    const std::vector<std::shared_ptr<URLSessionDataTask>> running = std::exchange(m_runningTasks, {});
    for (const auto &task : running)
        task->abandon();
    m_finishedTasks.clear();
}

void URLSession::invalidateAndCancelAllSessions()
{
    const std::vector<std::weak_ptr<URLSession>> sessions = allSessions();
    for (const auto &known : sessions)
        if (const std::shared_ptr<URLSession> session = known.lock())
            session->invalidateAndCancel();
}

void URLSession::taskFinished(const std::shared_ptr<URLSessionDataTask> &task)
{
    std::erase(m_runningTasks, task);
    // The task, and with it perhaps this session, goes on the next turn of the run loop: the
    // session's manager must not go while its reply is still delivering the answer.
    m_finishedTasks.push_back(task);
    if (m_finishedTasks.size() > 1)
        return;
    std::weak_ptr<URLSession> weak = weak_from_this();
    QTimer::singleShot(0, [weak] {
        if (const std::shared_ptr<URLSession> session = weak.lock())
            session->m_finishedTasks.clear();
    });
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTaskWithRequest(const URLRequest &request,
                                                                    URLSessionDataTask::CompletionHandler completion)
{
    return std::shared_ptr<URLSessionDataTask>(
        new URLSessionDataTask(shared_from_this(), request, std::move(completion)));
}

URLSessionDataTask::URLSessionDataTask(std::shared_ptr<URLSession> session, URLRequest request,
                                       CompletionHandler completion)
    : m_session(std::move(session)), m_request(std::move(request)), m_completion(std::move(completion))
{
}

void URLSessionDataTask::resume()
{
    if (m_started)
        return;
    m_started = true;
    m_session->m_runningTasks.push_back(shared_from_this());

    const QUrl url = m_request.URL;
    if (url.isEmpty() || !url.isValid()) {
        // As on the phone, a request without a usable URL still completes, with an error.
        std::weak_ptr<URLSessionDataTask> weak = weak_from_this();
        QTimer::singleShot(0, [weak, url] {
            if (auto self = weak.lock())
                self->finish(QByteArray(), HTTPURLResponse{url, 0, {}},
                             URLError{URLError::kUnsupportedURL, QStringLiteral("unsupported URL")});
        });
        return;
    }

    QNetworkRequest request(url);
    for (const auto &field : m_request.allHTTPHeaderFields)
        request.setRawHeader(field.first, field.second);
    request.setTransferTimeout(int(m_request.timeoutInterval * 1000.0));

    const URLSessionConfiguration &configuration = m_session->m_configuration;
    QNetworkAccessManager &manager = *m_session->m_manager;
    const QByteArray method = m_request.HTTPMethod.toUpper();
    if (method == "GET")
        m_reply = manager.get(request);
    else if (method == "POST")
        m_reply = manager.post(request, m_request.HTTPBody);
    else if (method == "PUT")
        m_reply = manager.put(request, m_request.HTTPBody);
    else
        m_reply = manager.sendCustomRequest(request, method, m_request.HTTPBody);
    boundReply(m_reply, configuration.maximumAnswerBytes, int(configuration.timeoutIntervalForResource * 1000.0));

    std::weak_ptr<URLSessionDataTask> weak = weak_from_this();
    QNetworkReply *reply = m_reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        HTTPURLResponse response;
        response.URL = reply->url();
        response.statusCode = status.toInt();
        response.allHeaderFields = reply->rawHeaderPairs();
        std::optional<URLError> error;
        QByteArray data;
        if (const ReplyBound bound = passedBound(reply); bound == ReplyBound::TooLarge)
            error = URLError{URLError::kDataLengthExceedsMaximum, QStringLiteral("the answer is too large")};
        else if (bound == ReplyBound::Deadline)
            error = URLError{URLError::kTimedOut, QStringLiteral("the request took too long")};
        else if (reply->error() != QNetworkReply::NoError && !isHTTPAnswer(reply->error(), status.isValid()))
            error = URLError{int(reply->error()), reply->errorString()};
        else
            data = reply->readAll();
        reply->deleteLater();
        if (auto self = weak.lock()) {
            self->m_reply = nullptr;
            self->finish(std::move(data), response, error);
        }
    });
}

void URLSessionDataTask::cancel()
{
    if (m_reply)
        m_reply->abort(); // finishes with a cancellation error
}

void URLSessionDataTask::finish(QByteArray data, const HTTPURLResponse &response,
                                const std::optional<URLError> &error)
{
    if (m_finished)
        return;
    m_finished = true;
    const std::shared_ptr<URLSessionDataTask> self = shared_from_this();
    m_session->taskFinished(self);
    const CompletionHandler completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(std::move(data), response, error);
}

void URLSessionDataTask::abandon()
{
    m_finished = true;
    m_completion = nullptr;
    if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        delete reply;
    }
}

} // namespace platform
