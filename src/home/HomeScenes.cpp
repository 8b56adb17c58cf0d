#include "home/HomeScenes.h"

#include "home/AboutUsVC.h"
#include "home/ContactUsVC.h"
#include "home/FAQVc.h"
#include "home/HomeVC.h"
#include "home/SliderVC.h"
#include "platform/ui/Storyboard.h"

void registerHomeScenes(platform::Storyboard &main)
{
    main.registerScene(QStringLiteral("HomeVC"), [] { return new HomeVC; });
    main.registerScene(QStringLiteral("SliderVC"), [] { return new SliderVC; });
    main.registerScene(QStringLiteral("FAQVc"), [] { return new FAQVc; });
    main.registerScene(QStringLiteral("AboutUsVC"), [] { return new AboutUsVC; });
    main.registerScene(QStringLiteral("ContactUsVC"), [] { return new ContactUsVC; });
}
