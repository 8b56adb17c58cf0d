#pragma once
// Finding a screen the window presents over its root, as the tests of presented screens need.
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace harness {

// The presented screen of that kind, or null when none is presented now.
template <typename Screen>
Screen *presented()
{
    for (platform::ViewController *controller : platform::Application::shared().window()->presentedViewControllers())
        if (auto *screen = qobject_cast<Screen *>(controller))
            return screen;
    return nullptr;
}

} // namespace harness
