// The request list's endpoints: the caller's pending connection requests, and answering several
// at once. Each answer goes through the live channel's answering, so a request answered here
// does exactly what the same answer over the channel does.
#include "Endpoints.h"
#include "LiveChannel.h"
#include "LiveRows.h"
#include "LocalBackend.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Far above any real selection; a longer list is refused whole.
constexpr qsizetype kMaxIdsPerAnswer = 500;

// The requests waiting for the customer's answer, oldest first, as the list shows them.
QJsonArray pendingRows(BackendState &state, const LiveChannel &live, const QString &customerId)
{
    QJsonArray rows;
    for (const ConnectionRequest &request : state.connections().requests()) {
        if (request.toCustomerId != customerId)
            continue;
        const Account *requester = state.accountById(request.fromCustomerId);
        if (!requester)
            continue;
        QJsonObject row = LiveRows::requestRow(request, *requester, live.imageBase());
        row.insert(QStringLiteral("req_id"), QString::number(request.id));
        row.insert(QStringLiteral("request_seen"), QStringLiteral("0"));
        rows.append(row);
    }
    return rows;
}

// The ids of the form's "data", a JSON object with a list of ids under the key; nullopt with
// the reason when it is not that.
std::optional<QList<qint64>> requestIds(const ReceivedRequest &request, const QString &key, QString *why)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.field(QStringLiteral("data")).toUtf8());
    const QJsonValue ids = document.object().value(key);
    if (!ids.isArray() || ids.toArray().isEmpty()) {
        *why = QStringLiteral("Please select requests");
        return std::nullopt;
    }
    if (ids.toArray().size() > kMaxIdsPerAnswer) {
        *why = QStringLiteral("Please select at most %1 requests").arg(kMaxIdsPerAnswer);
        return std::nullopt;
    }
    QList<qint64> result;
    for (const QJsonValue &value : ids.toArray()) {
        bool isNumber = false;
        const qint64 id = BackendState::idText(value).toLongLong(&isNumber);
        if (!isNumber) {
            *why = QStringLiteral("Invalid request id \"%1\"").arg(BackendState::idText(value));
            return std::nullopt;
        }
        if (!result.contains(id))
            result.append(id);
    }
    return result;
}

void addBulkAnswer(LocalBackend &backend, const QString &endpoint, const QString &key, LiveChannel::Answer kind,
                   const QString &message)
{
    BackendState &state = backend.state();
    LiveChannel &live = backend.liveChannel();
    backend.addEndpoint(
        endpoint, QHttpServerRequest::Method::Post, LocalBackend::Access::SignedIn,
        [&state, &live, key, kind, message](const ReceivedRequest &request) {
            QString why;
            const auto ids = requestIds(request, key, &why);
            if (!ids)
                return BackendReply::failure(BackendCode::InvalidInput, why);
            // All or none: a request that is gone or not the caller's leaves the others unanswered.
            for (const qint64 id : *ids) {
                if (!live.canAnswer(request.customerId, id))
                    return BackendReply::failure(BackendCode::InvalidInput,
                                                 QStringLiteral("This request is no longer available"));
            }
            for (const qint64 id : *ids)
                live.answer(request.customerId, id, kind);
            return BackendReply::success(pendingRows(state, live, request.customerId), message);
        });
}

} // namespace

void registerRequestEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();
    LiveChannel &live = backend.liveChannel();
    backend.addEndpoint(QStringLiteral("connectionRequests"), QHttpServerRequest::Method::Get,
                        LocalBackend::Access::SignedIn, [&state, &live](const ReceivedRequest &request) {
                            return BackendReply::success(pendingRows(state, live, request.customerId),
                                                         QStringLiteral("Requests"));
                        });
    addBulkAnswer(backend, QStringLiteral("acceptRequests"), QStringLiteral("request_ids"),
                  LiveChannel::Answer::Accept, QStringLiteral("Requests accepted"));
    addBulkAnswer(backend, QStringLiteral("deleteRequests"), QStringLiteral("ids"), LiveChannel::Answer::Reject,
                  QStringLiteral("Requests deleted"));
    addBulkAnswer(backend, QStringLiteral("acceptAndSendMultipleRequests"), QStringLiteral("request_ids"),
                  LiveChannel::Answer::AcceptAndSendBack, QStringLiteral("Requests accepted and your card sent"));
}
