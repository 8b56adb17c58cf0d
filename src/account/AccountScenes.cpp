#include "account/AccountScenes.h"

#include "platform/Storyboard.h"

void registerAccountScenes(platform::Storyboard &main)
{
    Q_UNUSED(main)
}
