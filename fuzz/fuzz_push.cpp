// A push payload (a JSON object) delivered as a remote notification after a live-channel message,
// so that it shows the in-app banner with its title, its message (itself JSON text) and picture.
#include "FuzzSupport.h"

#include "AppFuzzing.h"
#include "app/AlertNotification.h"
#include "platform/services/UserNotificationCenter.h"

namespace {
AppDelegate *delegate = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    delegate = fuzz::launchApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonValue payload = fuzz::json(fuzz::bytes(data, size));
    if (!payload.isObject())
        return 0;
    delegate->didReceiveMessageWithString(nullptr, QStringLiteral("{}")); // opens the gate for one banner
    platform::UserNotificationCenter::current().deliverRemoteNotification(payload.toObject().toVariantMap());
    QCoreApplication::processEvents();
    if (QWidget *window = platform::Application::shared().window())
        qDeleteAll(window->findChildren<AlertNotification *>(QString(), Qt::FindDirectChildrenOnly));
    fuzz::settle();
    return 0;
}
