/*
 * Adds the four connection screens to the given storyboard as scenes, one registerScene call per
 * view controller type.
 */
#include "connections/ConnectionScenes.h"

#include "connections/RequestsListVC.h"
#include "connections/ClearLinkVC.h"
#include "connections/RequestsReceiveVC.h"
#include "connections/SharedConnectsVC.h"
#include "core/ui/SceneNavigation.h"

void registerConnectionScenes(platform::Storyboard &main)
{
    registerScene<RequestsReceiveVC>(main);
    registerScene<RequestsListVC>(main);
    registerScene<ClearLinkVC>(main);
    registerScene<SharedConnectsVC>(main);
}
