/*
 * Checks and sends answers to live requests through AppDelegate. It shows the same not-connected
 * toast whenever the delegate is null, the socket is closed or the send call returns false. Rows
 * leave StoreManager's shared global_requests_list only after a send succeeds.
 */
#include "connections/RequestAnswer.h"

#include "app/AppDelegate.h"
#include "core/store/StoreManager.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/Toast.h"

#include <QJsonObject>

namespace RequestAnswer {

namespace {
const QString kNotSent = QStringLiteral("Your answer was not sent: you are not connected. Please try again.");
}

bool channelReady(AppDelegate *appDel, QWidget *view)
{
    if (appDel && appDel->isSocketConnected)
        return true;
    platform::Toast::show(view, kNotSent, 0.1);
    return false;
}

bool send(AppDelegate *appDel, const QString &type, const QString &requestId, QWidget *view)
{
    if (!appDel || !appDel->AcceptRejectSendSocketRequestType(type, requestId)) {
        platform::Toast::show(view, kNotSent, 0.1);
        return false;
    }
    // Removes every row with a matching id, not just the first, so repeated copies of one request
    // go together.
    StoreManager::shared()->global_requests_list.removeIf(
        [&](const QJsonObject &row) { return hasRequestId(row, requestId); });
    return true;
}

QString requestIdOf(const QJsonObject &row)
{
    // Ids are compared as the text platform::describe gives.
    return platform::describe(row.value(QLatin1String("request_id")));
}

bool hasRequestId(const QJsonObject &row, const QString &requestId)
{
    return requestIdOf(row) == requestId;
}

} // namespace RequestAnswer
