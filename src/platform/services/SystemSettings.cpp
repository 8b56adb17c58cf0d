/*
 * Opens the application's settings dialog over the shared window, reusing one already presented.
 */
#include "platform/services/SystemSettings.h"

#include "platform/ui/Application.h"
#include "platform/ui/SettingsDialog.h"
#include "platform/ui/Window.h"

namespace platform {

SettingsDialog *openSettings()
{
    Window *window = Application::shared().window();
    if (!window)
        return nullptr;
    // Reusing the presented dialog keeps repeated calls from stacking a second one.
    for (ViewController *controller : window->presentedViewControllers())
        if (auto *dialog = qobject_cast<SettingsDialog *>(controller))
            return dialog;
    auto *dialog = new SettingsDialog;
    window->presentOver(dialog, true);
    return dialog;
}

} // namespace platform
