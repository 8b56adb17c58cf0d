#include "core/ui/SceneNavigation.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

platform::ViewController *pushScene(platform::ViewController *from, const QString &identifier)
{
    platform::NavigationController *navigation = from->navigationController();
    if (!navigation)
        return nullptr;
    platform::ViewController *scene =
        platform::Storyboard::named(QStringLiteral("Main")).instantiateViewControllerWithIdentifier(identifier);
    if (scene)
        navigation->pushViewController(scene, true);
    return scene;
}

void popBack(platform::ViewController *from)
{
    if (platform::NavigationController *navigation = from->navigationController())
        navigation->popViewControllerAnimated(true);
}
