#include "LocalBackend.h"

#include "Endpoints.h"
#include "HttpFront.h"
#include "LiveChannel.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#ifndef QV_LOCAL_BACKEND_FIXTURES
#error "QV_LOCAL_BACKEND_FIXTURES must name the folder of the demo fixture"
#endif

namespace {

// API paths, image paths and the live channel's image base all start with this prefix.
const QString kBasePrefix = QStringLiteral("/quorvantel/");

} // namespace

LocalBackend::LocalBackend(const QString &dataDir, const QString &fixturePath, QObject *parent)
    : QObject(parent),
      m_front(new HttpFront(
          [this](const QHttpServerRequest &request, QTcpSocket *socket) { handleHttp(request, socket); },
          [this](const QByteArray &method, const QByteArray &target) { return bodyLimit(method, target); },
          [this](const QByteArray &method, const QByteArray &target, int httpStatus) {
              // A body over its limit never reaches handleHttp, so the refusal is only logged
              // here, with its path decoded as bodyLimit decodes it, and never journaled.
              ReceivedRequest refused;
              refused.method = method;
              refused.path = QUrl::fromEncoded(target).path(QUrl::FullyDecoded);
              logRequest(refused, httpStatus, BackendCode::PayloadTooLarge);
          },
          this)),
      m_live(std::make_unique<LiveChannel>(m_state))
{
    // With no data folder a temporary one is made and held as a member, so it lasts as long as the
    // backend and is removed with it.
    QString folder = dataDir;
    if (folder.isEmpty()) {
        m_temporaryDataDir = std::make_unique<QTemporaryDir>();
        folder = m_temporaryDataDir->path();
    }
    // A failed open is kept rather than reported here: m_error holds why, and start then returns
    // false. The request log opens only over a state that opened.
    m_stateOpen = m_state.open(folder, fixturePath, &m_error);
    if (m_stateOpen)
        m_requestLog.open(folder);
    setImagesDir(defaultImagesDir());

    // Registration happens before start, so every endpoint and route is in place before either
    // port listens.
    registerAccountEndpoints(*this);
    registerCountryEndpoints(*this);
    registerEchoEndpoint(*this);
    registerCardEndpoints(*this);
    registerBusinessCardEndpoints(*this);
    registerHomeEndpoints(*this);
    registerInformationEndpoints(*this);
    registerRequestEndpoints(*this);
    registerOneTimePasswordEndpoints(*this);
    registerPasswordEndpoints(*this);
    registerConnectionEndpoints(*this);
    registerPersonalCardEndpoints(*this);
    registerFacebookProvider(*this);
}

LocalBackend::~LocalBackend() = default;

QString LocalBackend::defaultFixturePath()
{
    // The fixture folder is fixed when the code is built; the #error above stops a build that does
    // not name it.
    return QStringLiteral(QV_LOCAL_BACKEND_FIXTURES "/demo.json");
}

QString LocalBackend::defaultImagesDir()
{
    return QStringLiteral(QV_LOCAL_BACKEND_FIXTURES "/images");
}

bool LocalBackend::loadFixture(const QString &path)
{
    QString error;
    if (!m_state.loadFixture(path, &error)) {
        m_error = error;
        return false;
    }
    // Reached only after a successful load; on failure m_error takes the reason and nothing here
    // is reset.
    m_live->stateReplaced();
    // The counts belong to the accounts and numbers just replaced.
    m_state.oneTimePasswords().clear();
    m_state.passwordAttempts().clear();
    return true;
}

void LocalBackend::setImagesDir(const QString &dir)
{
    m_images.setRoot(dir);
}

bool LocalBackend::start(quint16 httpPort, quint16 webSocketPort)
{
    // A second start after one that succeeded returns true and changes nothing, ports included.
    if (m_port != 0)
        return true;
    if (!m_stateOpen)
        return false; // m_error says why
    // The live channel listens first, so a failure there leaves nothing to undo; a failed HTTP
    // listen below closes it again.
    if (!m_live->listen(webSocketPort)) {
        m_error = m_live->errorString();
        return false;
    }
    const quint16 port = m_front->listenGuarded(QHostAddress::LocalHost, httpPort);
    if (port == 0) {
        m_live->close();
        m_error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(httpPort);
        return false;
    }
    m_port = port;
    // Set only now because httpPort 0 lets the system choose. Port 8080, for example, gives the
    // base URL for 8080 followed by kBasePrefix.
    m_live->setImageBase(baseUrl().toString() + kBasePrefix);
    return true;
}

QUrl LocalBackend::baseUrl() const
{
    // Port 0 until start succeeds, so the URL means something only after it.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

quint16 LocalBackend::webSocketPort() const
{
    return m_live->port();
}

QUrl LocalBackend::webSocketUrl() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(webSocketPort()));
}

ConnectionLimits &LocalBackend::connectionLimits()
{
    return m_front->limits();
}

void LocalBackend::setNearbyRadius(double metres)
{
    m_live->setNearbyRadius(metres);
}

void LocalBackend::setSimulationDelay(int milliseconds)
{
    m_live->setSimulationDelay(milliseconds);
}

QList<LiveMessage> LocalBackend::liveJournal(const QString &customerId) const
{
    return m_live->journal(customerId);
}

void LocalBackend::clearLiveJournal()
{
    m_live->clearJournal();
}

qint64 LocalBackend::bodyLimit(const QByteArray &, const QByteArray &target) const
{
    // Only paths under the API prefix have limits of their own, looked up by the rest of the path:
    // "/quorvantel/api/login" looks up "login". Any other path, or an API name with no limit of
    // its own, gets the form limit. The method is not consulted.
    const QString path = QUrl::fromEncoded(target).path(QUrl::FullyDecoded);
    const QString api = kBasePrefix + QStringLiteral("api/");
    if (!path.startsWith(api))
        return m_formBodyLimit;
    return m_bodyLimits.value(path.mid(api.size()), m_formBodyLimit);
}

void LocalBackend::addEndpoint(const QString &name, QHttpServerRequest::Methods methods,
                               Access access, Handler handler)
{
    // A second registration under the same name replaces the first.
    m_endpoints.insert(name, Endpoint{methods, access, std::move(handler)});
}

void LocalBackend::addRoute(const QString &path, RawHandler handler)
{
    m_routes.insert(path, std::move(handler));
}

void LocalBackend::setAccessTokenLifetime(int seconds)
{
    m_state.tokens().setAccessLifetime(seconds);
}

TokenStore::Pair LocalBackend::issueTokens(const QString &customerId)
{
    // An unknown customer gets an empty pair and no token is issued.
    if (!m_state.accountById(customerId))
        return {};
    return m_state.tokens().issue(customerId);
}

void LocalBackend::expireAccessToken(const QString &accessToken)
{
    m_state.tokens().expireAccess(accessToken);
}

void LocalBackend::answerOnce(const QString &endpoint, bool status, int code, const QString &message)
{
    // Faults queue per endpoint, the first queued first, and each request to that endpoint takes
    // one in place of the handler's answer until the queue is empty.
    Fault fault;
    fault.reply.status = status;
    fault.reply.code = code;
    fault.reply.message = message;
    m_faults[endpoint].append(fault);
}

void LocalBackend::answerOnce(const QString &endpoint, const BackendReply &reply)
{
    Fault fault;
    fault.reply = reply;
    m_faults[endpoint].append(fault);
}

void LocalBackend::dropOnce(const QString &endpoint)
{
    Fault fault;
    fault.drop = true;
    m_faults[endpoint].append(fault);
}

void LocalBackend::setAnswerDelay(const QString &endpoint, int milliseconds)
{
    // Zero or a negative delay removes it; an endpoint without one reads as 0 in answerHttp, which
    // send treats as at once.
    if (milliseconds > 0)
        m_delays.insert(endpoint, milliseconds);
    else
        m_delays.remove(endpoint);
}

void LocalBackend::setJournalsKept(bool kept)
{
    // One switch covers both the HTTP and the live journal.
    m_journal.setKept(kept);
    m_live->setJournalKept(kept);
}

void LocalBackend::handleHttp(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    // Journaled only after it was answered, so the answer step can fill the request in first;
    // answerApi sets its customerId, for instance.
    ReceivedRequest request = ReceivedRequest::fromHttp(httpRequest);
    answerHttp(httpRequest, socket, request);
    m_journal.append(std::move(request));
}

void LocalBackend::answerHttp(const QHttpServerRequest &httpRequest, QTcpSocket *socket, ReceivedRequest &request)
{
    // Raw routes match the exact decoded path and come before endpoints and images. Their own
    // headers follow the Content-Type, and no fault or delay applies to them.
    const auto route = m_routes.constFind(request.path);
    if (route != m_routes.constEnd()) {
        const RawReply raw = (*route)(request);
        QHttpServerResponder responder = HttpFront::responderFor(httpRequest, socket);
        HttpFront::writeAnswer(responder, socket, raw.httpStatus,
                               QList<QPair<QByteArray, QByteArray>>{{"Content-Type", raw.mimeType}} + raw.headers,
                               raw.body);
        logRequest(request, raw.httpStatus);
        return;
    }
    // A request that names no endpoint is taken as an image fetch.
    if (request.endpoint.isEmpty()) {
        answerImage(httpRequest, socket, request);
        return;
    }

    const QString name = request.endpoint;
    BackendReply reply;
    auto faults = m_faults.find(name);
    if (faults != m_faults.end() && !faults->isEmpty()) {
        const Fault fault = faults->takeFirst();
        if (fault.drop) {
            // A bare close before any answer byte makes Qt's HTTP client quietly resend a GET, so
            // the answer is cut off after its head instead: every client sees the request fail.
            // Done after the server is through with this request, so it never meets a closed socket.
            QTimer::singleShot(0, socket, [socket] {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Content-Length: 1024\r\n\r\n");
                socket->disconnectFromHost();
            });
            // Logged with status 0 because no whole answer goes out; the endpoint's delay is not
            // applied.
            logRequest(request, 0);
            return;
        }
        reply = fault.reply;
    } else {
        reply = answerApi(httpRequest.method(), request);
    }
    logRequest(request, reply.httpStatus, reply.code);
    // The endpoint's delay applies to fault replies and handler replies alike.
    send(httpRequest, socket, reply.httpStatus, "application/json", reply.toJson(),
         m_delays.value(name));
}

BackendReply LocalBackend::answerApi(QHttpServerRequest::Method method, ReceivedRequest &request)
{
    const auto endpoint = m_endpoints.constFind(request.endpoint);
    if (endpoint == m_endpoints.constEnd())
        return BackendReply::failure(BackendCode::UnknownEndpoint,
                                     QStringLiteral("Unknown request \"%1\"").arg(request.endpoint),
                                     404);
    if (!endpoint->methods.testFlag(method))
        return BackendReply::failure(BackendCode::MethodNotAllowed,
                                     QStringLiteral("Method not allowed"), 405);

    // A CustomerNamed endpoint checks a token only when the request carries a non-blank
    // customer_id. Otherwise it runs with no token check and no customerId set.
    const bool signedIn = endpoint->access == Access::SignedIn
        || (endpoint->access == Access::CustomerNamed
            && !request.field(QStringLiteral("customer_id")).trimmed().isEmpty());
    if (signedIn) {
        const QString token = QString::fromUtf8(request.header("authentication"));
        QString customerId;
        switch (m_state.tokens().checkAccess(token, &customerId)) {
        case TokenStore::AccessCheck::Expired:
            return BackendReply::failure(BackendCode::AccessExpired,
                                         QStringLiteral("Access token expired"));
        case TokenStore::AccessCheck::Unknown:
            // The same code as an expired token: the app's way out of a dead session is a refresh,
            // which then ends the session. A token revoked at logout, or from before a reset, lands here.
            return BackendReply::failure(BackendCode::AccessExpired,
                                         QStringLiteral("Not signed in: missing or unknown access token"));
        case TokenStore::AccessCheck::Valid:
            // The customer is set from the token, not from the request's own fields, before the
            // handler runs.
            request.customerId = customerId;
            break;
        }
    }
    return endpoint->handler(request);
}

void LocalBackend::answerImage(const QHttpServerRequest &httpRequest, QTcpSocket *socket,
                               const ReceivedRequest &request)
{
    QString file;
    // Only a GET under the prefix can name a file; anything else leaves file empty and gets the
    // 404.
    if (httpRequest.method() == QHttpServerRequest::Method::Get
        && request.path.startsWith(kBasePrefix)) {
        const QString path = request.path.mid(kBasePrefix.size());
        const QString uploads = UploadedImages::pathPrefix();
        // Uploaded images are looked up under the state's uploads folder, the rest under the
        // folder setImagesDir gave.
        if (path.startsWith(uploads)) {
            ImageFolder uploaded;
            uploaded.setRoot(m_state.uploads().folder());
            file = uploaded.resolve(path.mid(uploads.size()));
        } else {
            file = m_images.resolve(path);
        }
    }
    QFile image(file);
    // An empty resolved path and a file that will not open both answer 404 with UnknownEndpoint.
    if (file.isEmpty() || !image.open(QIODevice::ReadOnly)) {
        const BackendReply notFound =
            BackendReply::failure(BackendCode::UnknownEndpoint, QStringLiteral("Not found"), 404);
        logRequest(request, notFound.httpStatus);
        send(httpRequest, socket, notFound.httpStatus, "application/json", notFound.toJson(), 0);
        return;
    }
    logRequest(request, 200);
    // The type the bytes are, never what the name says, so that a file is not taken for a page.
    const QByteArray bytes = image.readAll();
    const QByteArray type = UploadedImages::contentTypeOf(bytes);
    send(httpRequest, socket, 200, type.isEmpty() ? QByteArray("application/octet-stream") : type, bytes, 0);
}

void LocalBackend::send(const QHttpServerRequest &httpRequest, QTcpSocket *socket, int httpStatus,
                        const QByteArray &mimeType, const QByteArray &body, int delayMs)
{
    auto responder =
        std::make_shared<QHttpServerResponder>(HttpFront::responderFor(httpRequest, socket));
    // The responder is held through a shared pointer so the lambda carrying it can be copied into
    // the timer and still write through the one responder.
    auto write = [responder, socket, httpStatus, mimeType, body] {
        // Covers a client that disconnected while its socket object still exists; such a client
        // gets no answer.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        // No client is to guess a type other than the one given.
        HttpFront::writeAnswer(*responder, socket, httpStatus,
                               {{"Content-Type", mimeType}, {"X-Content-Type-Options", "nosniff"}}, body);
    };
    if (delayMs <= 0)
        write();
    else
        QTimer::singleShot(delayMs, socket, write); // skipped when the client has gone meanwhile
}

void LocalBackend::logRequest(const ReceivedRequest &request, int httpStatus, int code)
{
    m_requestLog.write(request, httpStatus, code);
}
