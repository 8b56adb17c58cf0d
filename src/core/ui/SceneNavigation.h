#pragma once
// The moves every screen makes in its navigation stack: make a scene of the storyboard "Main" by
// its class, push it over the screen, and go back one screen.
#include "core/ui/Scenes.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <type_traits>

template <class Scene>
QString sceneIdentifier()
{
    return QString::fromLatin1(SceneIdentifier<Scene>::name);
}

// Registers the scene under its class's identifier.
template <class Scene>
void registerScene(platform::Storyboard &board)
{
    board.registerScene(sceneIdentifier<Scene>(), [] { return new Scene; });
}

// A new controller for the scene; nullptr when the storyboard has none under its identifier.
// `Scene` need only be declared.
template <class Scene>
platform::ViewController *instantiateScene()
{
    return platform::Storyboard::named(QStringLiteral("Main")).instantiateViewControllerWithIdentifier(sceneIdentifier<Scene>());
}

namespace scene_navigation {
struct NoConfiguration
{
    void operator()(platform::ViewController &) const {}
};
bool canPush(platform::ViewController *from);
void push(platform::ViewController *from, platform::ViewController *scene);
} // namespace scene_navigation

// Makes the scene, lets `configure` set it up before it loads, and pushes it over `from`; returns
// the pushed controller, or nullptr when `from` is in no navigation stack (nothing is made) or the
// scene is not the class it is named after. `configure` takes the scene as its class (which the
// caller then includes) or, from another feature, as the platform controller, whose properties
// hold what the scene reads.
template <class Scene, class Configure = scene_navigation::NoConfiguration>
platform::ViewController *pushScene(platform::ViewController *from, Configure &&configure = {})
{
    if (!scene_navigation::canPush(from))
        return nullptr;
    platform::ViewController *scene = instantiateScene<Scene>();
    if (!scene)
        return nullptr;
    if constexpr (std::is_invocable_v<Configure, platform::ViewController &>) {
        configure(*scene);
    } else {
        auto *typed = qobject_cast<Scene *>(scene);
        if (!typed) {
            delete scene;
            return nullptr;
        }
        configure(*typed);
    }
    scene_navigation::push(from, scene);
    return scene;
}

void popBack(platform::ViewController *from);
