/*
 * Registers the six card screens with the main storyboard, so the navigation helpers can create
 * each of them by type.
 */
#include "cards/CardScenes.h"

#include "cards/BusinessCardVC.h"
#include "cards/EditPersonalCardVC.h"
#include "cards/EditBusinessCardVC.h"
#include "cards/FriendlyCardVC.h"
#include "cards/ProfileVC.h"
#include "cards/ViewBusinessCardVC.h"
#include "core/ui/SceneNavigation.h"

void registerCardScenes(platform::Storyboard &main)
{
    registerScene<FriendlyCardVC>(main);
    registerScene<BusinessCardVC>(main);
    registerScene<EditPersonalCardVC>(main);
    registerScene<EditBusinessCardVC>(main);
    registerScene<ViewBusinessCardVC>(main);
    registerScene<ProfileVC>(main);
}
