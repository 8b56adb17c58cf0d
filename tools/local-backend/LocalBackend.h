#pragma once
// The local backend: the HTTP interface and the live channel on 127.0.0.1 over the state in its
// data folder, for tests and local runs. Everything runs on the thread that owns it; tests use it
// in-process beside the app under test.
#include "BackendReply.h"
#include "BackendState.h"
#include "BoundedJournal.h"
#include "ImageFolder.h"
#include "LiveMessage.h"
#include "ReceivedRequest.h"
#include "RequestLog.h"

#include <QHash>
#include <QHttpServerRequest>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class ConnectionLimits;
class HttpFront;
class LiveChannel;
class QTcpSocket;
class QTemporaryDir;

class LocalBackend : public QObject
{
    Q_OBJECT

public:
    // SignedIn: the request's customerId is the caller's, from its access token. CustomerNamed:
    // public, unless the form names a customer ("customer_id"); then signed in as for SignedIn, and
    // the handler answers only for the caller's own id.
    enum class Access { Public, SignedIn, CustomerNamed };
    using Handler = std::function<BackendReply(const ReceivedRequest &)>;

    // Keeps its state in the data folder (made when missing; none: a fresh temporary folder,
    // removed with the backend), seeded from the fixture when its database is new, and serves
    // the demo images. When the database cannot be used, start() fails with the reason.
    explicit LocalBackend(const QString &dataDir = QString(), const QString &fixturePath = defaultFixturePath(),
                          QObject *parent = nullptr);
    ~LocalBackend() override;

    static QString defaultFixturePath();
    static QString defaultImagesDir();
    // The log of the requests received, in the data folder.
    static QString requestLogName() { return RequestLog::fileName(); }
    RequestLog &requestLog() { return m_requestLog; }

    // Replaces the accounts, tokens, shares and requests with the fixture's; false (see
    // errorString) leaves them as they were.
    bool loadFixture(const QString &path);
    void setImagesDir(const QString &dir);
    QString errorString() const { return m_error; }

    // Listens on 127.0.0.1 only, HTTP and the live channel; 0 picks a free port.
    bool start(quint16 httpPort = 0, quint16 webSocketPort = 0);
    quint16 httpPort() const { return m_port; }
    QUrl baseUrl() const;
    quint16 webSocketPort() const;
    QUrl webSocketUrl() const; // ws://127.0.0.1:<port>, no path

    // The most a request body may have: a form anywhere, unless its endpoint takes an upload.
    static constexpr qint64 kFormBodyLimit = 1024 * 1024;
    static constexpr qint64 kUploadBodyLimit = UploadedImages::kMaxBytes + kFormBodyLimit;
    // A larger body is refused before it is read (tests lower the limits).
    void setBodyLimit(const QString &endpoint, qint64 bytes) { m_bodyLimits.insert(endpoint, bytes); }
    void setFormBodyLimit(qint64 bytes) { m_formBodyLimit = bytes; }
    qint64 bodyLimit(const QByteArray &method, const QByteArray &target) const;

    // Serves "/quorvantel/api/<name>".
    void addEndpoint(const QString &name, QHttpServerRequest::Methods methods, Access access,
                     Handler handler);
    BackendState &state() { return m_state; }
    LiveChannel &liveChannel() { return *m_live; }
    // How many HTTP connections are held, what they hold and for how long (tests shrink the bounds).
    ConnectionLimits &connectionLimits();

    // A path outside the API, for another service the backend plays in tests (the sign-in
    // provider): the handler writes the whole answer, headers included.
    struct RawReply
    {
        int httpStatus = 200;
        QByteArray mimeType = "application/json";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    using RawHandler = std::function<RawReply(const ReceivedRequest &)>;
    void addRoute(const QString &path, RawHandler handler);

    // Sign-in helpers for tests.
    void setAccessTokenLifetime(int seconds);
    TokenStore::Pair issueTokens(const QString &customerId);
    void expireAccessToken(const QString &accessToken);

    // Live channel: "near_by_customer" lists the people within this distance (default 1000 m).
    void setNearbyRadius(double metres);
    // How long simulated people take to act (default 500 ms; 0 in tests).
    void setSimulationDelay(int milliseconds);
    // Every live-channel message received and sent, in order; one customer's only when named.
    QList<LiveMessage> liveJournal(const QString &customerId = QString()) const;
    void clearLiveJournal();

    // Every request received, in order: the newest, within the journal's bounds, where the oldest
    // lose their bodies first.
    QList<ReceivedRequest> journal() const { return m_journal.entries(); }
    // The requests received at one endpoint (or full path, for what is outside the API), in order.
    QList<ReceivedRequest> requestsTo(const QString &endpoint) const
    {
        QList<ReceivedRequest> found;
        for (const ReceivedRequest &request : m_journal.entries())
            if (request.endpoint == endpoint || request.path == endpoint)
                found.append(request);
        return found;
    }
    void clearJournal() { m_journal.clear(); }
    static constexpr qsizetype kJournalEntries = 1000;
    static constexpr qint64 kJournalBytes = 8 * 1024 * 1024;
    // Off: no request or live-channel message is kept, for a backend that no test reads.
    void setJournalsKept(bool kept);

    // Faults for tests, by endpoint name (the path after "/quorvantel/api/", without query).
    // The next request to the endpoint gets this envelope instead of its own answer.
    void answerOnce(const QString &endpoint, bool status, int code, const QString &message);
    void answerOnce(const QString &endpoint, const BackendReply &reply);
    // The next request to the endpoint gets no complete answer: its connection is closed after
    // the answer's head, so the client sees a transport error (and does not resend).
    void dropOnce(const QString &endpoint);
    // Every answer of the endpoint leaves this much later; 0 ends the delay.
    void setAnswerDelay(const QString &endpoint, int milliseconds);

private:
    struct Endpoint
    {
        QHttpServerRequest::Methods methods;
        Access access = Access::Public;
        Handler handler;
    };
    struct Fault
    {
        bool drop = false;
        BackendReply reply;
    };

    void handleHttp(const QHttpServerRequest &httpRequest, QTcpSocket *socket);
    void answerHttp(const QHttpServerRequest &httpRequest, QTcpSocket *socket, ReceivedRequest &request);
    BackendReply answerApi(QHttpServerRequest::Method method, ReceivedRequest &request);
    void answerImage(const QHttpServerRequest &httpRequest, QTcpSocket *socket,
                     const ReceivedRequest &request);
    void send(const QHttpServerRequest &httpRequest, QTcpSocket *socket, int httpStatus,
              const QByteArray &mimeType, const QByteArray &body, int delayMs);
    void logRequest(const ReceivedRequest &request, int httpStatus, int code = 0);

    HttpFront *m_front = nullptr;
    quint16 m_port = 0;
    QString m_error;
    bool m_stateOpen = false;
    std::unique_ptr<QTemporaryDir> m_temporaryDataDir; // before m_state, which keeps files in it
    BackendState m_state;
    RequestLog m_requestLog;
    std::unique_ptr<LiveChannel> m_live; // after m_state, which it uses: it goes first
    ImageFolder m_images;
    QHash<QString, Endpoint> m_endpoints;
    QHash<QString, RawHandler> m_routes;
    BoundedJournal<ReceivedRequest> m_journal{kJournalEntries, kJournalBytes};
    QHash<QString, QList<Fault>> m_faults;
    QHash<QString, int> m_delays;
    QHash<QString, qint64> m_bodyLimits;
    qint64 m_formBodyLimit = kFormBodyLimit;
};
