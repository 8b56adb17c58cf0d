/*
 * Pushes and pops controllers through the navigation controller of the given screen, with
 * animation.
 */
#include "core/ui/SceneNavigation.h"

#include "platform/ui/NavigationController.h"

namespace scene_navigation {

bool canPush(platform::ViewController *from)
{
    return from->navigationController() != nullptr;
}

void push(platform::ViewController *from, platform::ViewController *scene)
{
    // Requires a navigation controller; pushScene checks canPush before calling this.
    from->navigationController()->pushViewController(scene, true);
}

} // namespace scene_navigation

void popBack(platform::ViewController *from)
{
    // Does nothing when the controller is in no navigation stack.
    if (platform::NavigationController *navigation = from->navigationController())
        navigation->popViewControllerAnimated(true);
}
