#include "home/HomeScenes.h"

#include "home/AboutUsVC.h"
#include "home/ChatVC.h"
#include "home/ContactUsVC.h"
#include "home/FAQVc.h"
#include "home/HomeVC.h"
#include "home/SliderVC.h"
#include "core/ui/SceneNavigation.h"

void registerHomeScenes(platform::Storyboard &main)
{
    registerScene<HomeVC>(main);
    registerScene<SliderVC>(main);
    registerScene<FAQVc>(main);
    registerScene<AboutUsVC>(main);
    registerScene<ContactUsVC>(main);
    // The chat placeholder, opened from the card screens and the connection lists.
    registerScene<ChatVC>(main);
}
