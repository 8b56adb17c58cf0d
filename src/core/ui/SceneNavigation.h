#pragma once
// The two moves every screen makes in its navigation stack: push a scene of the storyboard "Main"
// by its identifier, and go back one screen.
#include <QString>

namespace platform {
class ViewController;
}

// Makes the scene and pushes it over the screen; the pushed controller, or nullptr when the screen
// is not in a navigation stack.
platform::ViewController *pushScene(platform::ViewController *from, const QString &identifier);
void popBack(platform::ViewController *from);
