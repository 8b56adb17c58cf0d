#include "home/HomeScenes.h"

#include "platform/Storyboard.h"

void registerHomeScenes(platform::Storyboard &main)
{
    Q_UNUSED(main)
}
