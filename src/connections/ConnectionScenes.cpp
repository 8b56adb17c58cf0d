#include "connections/ConnectionScenes.h"

#include "platform/Storyboard.h"

void registerConnectionScenes(platform::Storyboard &main)
{
    Q_UNUSED(main)
}
