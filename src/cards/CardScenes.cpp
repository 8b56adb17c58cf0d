#include "cards/CardScenes.h"

#include "cards/BusinessCardVC.h"
#include "cards/EditPersonalCardVC.h"
#include "cards/EditBusinessCardVC.h"
#include "cards/FriendlyCardVC.h"
#include "cards/ProfileVC.h"
#include "cards/ViewBusinessCardVC.h"
#include "home/ChatVC.h"
#include "platform/ui/Storyboard.h"

void registerCardScenes(platform::Storyboard &main)
{
    main.registerScene(QStringLiteral("FriendlyCardVC"), [] { return new FriendlyCardVC; });
    main.registerScene(QStringLiteral("BusinessCardVC"), [] { return new BusinessCardVC; });
    main.registerScene(QStringLiteral("EditPersonalCardVC"), [] { return new EditPersonalCardVC; });
    main.registerScene(QStringLiteral("EditBusinessCardVC"), [] { return new EditBusinessCardVC; });
    main.registerScene(QStringLiteral("ViewBusinessCardVC"), [] { return new ViewBusinessCardVC; });
    main.registerScene(QStringLiteral("ProfileVC"), [] { return new ProfileVC; });
    // The chat placeholder opens from the card screens; it lives with the home screens.
    main.registerScene(QStringLiteral("ChatVC"), [] { return new ChatVC; });
}
