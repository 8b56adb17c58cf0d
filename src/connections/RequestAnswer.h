#pragma once
// Answering a request that came over the live channel, shared by the overlay and its view variant.
#include <QJsonObject>
#include <QString>

class AppDelegate;
class QWidget;

namespace RequestAnswer {

// Whether an answer can go out now (the channel is open); when not, a toast on the view says why.
bool channelReady(AppDelegate *appDel, QWidget *view);

// Sends the answer ("1" accept, "2" reject, "3" accept and send back). When it went out, the
// request leaves the shared request list, so a later "new_request" does not bring it back to be
// answered twice; when not, a toast on the view says why and the caller keeps the row.
bool send(AppDelegate *appDel, const QString &type, const QString &requestId, QWidget *view);

// The "%@" text of a live request row's "request_id" ("(null)" when it has none).
QString requestIdOf(const QJsonObject &row);
// Whether the row's "request_id", as "%@" text, is the id.
bool hasRequestId(const QJsonObject &row, const QString &requestId);

} // namespace RequestAnswer
