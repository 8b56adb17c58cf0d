#pragma once
// URL sessions: a request value, and data tasks whose completion (data, response, error) runs on
// the main thread. A session keeps its running tasks, and they keep it, until the last completion
// has run, so callers may drop them as soon as the task is resumed. At the end of the run,
// invalidateAndCancelAllSessions() ends every task still running without its completion; the
// application object's end does the same for whatever is left.
//
// A session follows redirects only within the origin of the request (same scheme, host and port):
// the request's headers and body, credentials among them, never go to another server, and a plain
// text redirect can never leave the host. A redirect elsewhere is not followed: the task ends with
// that answer (its 3xx status and body), as with any other HTTP status. Every task has an overall deadline besides its time-out of silence, and a size limit on
// the answer's body; past either it ends with a transport error.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

using HTTPHeaderFields = QList<QPair<QByteArray, QByteArray>>;

// Case-insensitive lookup, first match; empty when absent.
QByteArray headerValue(const HTTPHeaderFields &fields, const QByteArray &name);

struct URLRequest
{
    static constexpr double kDefaultTimeoutInterval = 60.0;

    URLRequest() = default;
    explicit URLRequest(const QUrl &url) : URL(url) {}

    QUrl URL;                       // empty or invalid: the task ends with a transport error
    QByteArray HTTPMethod = "GET";
    QByteArray HTTPBody;
    double timeoutInterval = kDefaultTimeoutInterval; // seconds without any transfer
    HTTPHeaderFields allHTTPHeaderFields;             // in the order they were set

    // Replaces any value of the field.
    void setValue(const QByteArray &value, const QByteArray &field);
    // Appends to an existing value with a comma, or sets it.
    void addValue(const QByteArray &value, const QByteArray &field);
    QByteArray valueForHTTPHeaderField(const QByteArray &field) const;
    bool hasHTTPHeaderField(const QByteArray &field) const;
};

struct HTTPURLResponse
{
    QUrl URL;
    int statusCode = 0;             // 0 when no answer arrived
    HTTPHeaderFields allHeaderFields;

    QByteArray valueForHTTPHeaderField(const QByteArray &field) const;
};

// A failure to get an answer at all (no connection, time-out, cut-off body, bad URL). An HTTP
// answer with an error status is not one: its body is delivered as data.
struct URLError
{
    static constexpr int kTimedOut = -1001;
    static constexpr int kUnsupportedURL = -1002;
    static constexpr int kDataLengthExceedsMaximum = -1103;

    int code = 0;
    QString localizedDescription;
};

struct URLSessionConfiguration
{
    double timeoutIntervalForResource = 120.0;   // seconds a task may take in all
    qint64 maximumAnswerBytes = 32 * 1024 * 1024; // far above any answer a client of ours expects
};

class URLSession;

class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask>
{
public:
    // The body is handed over, not shared: a handler that takes it by value can let it go as soon
    // as it has read it (a large answer need not stay in memory beside what was made of it).
    using CompletionHandler =
        std::function<void(QByteArray data, const HTTPURLResponse &response, const std::optional<URLError> &error)>;

    // Starts the task; a second call does nothing.
    void resume();
    // Ends a running task with a cancellation error.
    void cancel();
    const URLRequest &originalRequest() const { return m_request; }

private:
    friend class URLSession;
    URLSessionDataTask(std::shared_ptr<URLSession> session, URLRequest request, CompletionHandler completion);
    void finish(QByteArray data, const HTTPURLResponse &response, const std::optional<URLError> &error);
    // Ends the task on the spot, its completion dropped.
    void abandon();

    std::shared_ptr<URLSession> m_session;
    URLRequest m_request;
    CompletionHandler m_completion;
    QNetworkReply *m_reply = nullptr;
    bool m_started = false;
    bool m_finished = false;
};

class URLSession : public std::enable_shared_from_this<URLSession>
{
public:
    // A new session with the default configuration, delivering completions on the main thread.
    static std::shared_ptr<URLSession> sessionWithDefaultConfiguration();
    static std::shared_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration &configuration);
    ~URLSession();

    std::shared_ptr<URLSessionDataTask> dataTaskWithRequest(const URLRequest &request,
                                                            URLSessionDataTask::CompletionHandler completion);

    // Cancels every running task of the session at once; their completions never run.
    void invalidateAndCancel();
    // The same for every session of the process: the end of the run, where no one is left to
    // hear an answer.
    static void invalidateAndCancelAllSessions();

private:
    friend class URLSessionDataTask;
    explicit URLSession(const URLSessionConfiguration &configuration);
    void taskFinished(const std::shared_ptr<URLSessionDataTask> &task);

    URLSessionConfiguration m_configuration;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::vector<std::shared_ptr<URLSessionDataTask>> m_runningTasks;
    // Finished tasks, released on the next turn of the run loop (see taskFinished).
    std::vector<std::shared_ptr<URLSessionDataTask>> m_finishedTasks;
};

} // namespace platform
