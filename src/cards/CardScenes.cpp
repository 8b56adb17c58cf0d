#include "cards/CardScenes.h"

#include "platform/Storyboard.h"

void registerCardScenes(platform::Storyboard &main)
{
    Q_UNUSED(main)
}
