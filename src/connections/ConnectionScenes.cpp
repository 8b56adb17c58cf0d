#include "connections/ConnectionScenes.h"

#include "connections/RequestsListVC.h"
#include "connections/ClearLinkVC.h"
#include "connections/RequestsReceiveVC.h"
#include "connections/SharedConnectsVC.h"
#include "platform/ui/Storyboard.h"

void registerConnectionScenes(platform::Storyboard &main)
{
    main.registerScene(QStringLiteral("RequestsReceiveVC"), [] { return new RequestsReceiveVC; });
    main.registerScene(QStringLiteral("RequestsListVC"), [] { return new RequestsListVC; });
    main.registerScene(QStringLiteral("ClearLinkVC"), [] { return new ClearLinkVC; });
    main.registerScene(QStringLiteral("SharedConnectsVC"), [] { return new SharedConnectsVC; });
}
