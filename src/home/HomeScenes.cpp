#include "home/HomeScenes.h"

#include "home/HomeVC.h"
#include "home/SliderVC.h"
#include "platform/ui/Storyboard.h"

void registerHomeScenes(platform::Storyboard &main)
{
    main.registerScene(QStringLiteral("HomeVC"), [] { return new HomeVC; });
    main.registerScene(QStringLiteral("SliderVC"), [] { return new SliderVC; });
}
