#pragma once
// The phone's "open the settings URL": shows the application's own settings page over the window.
namespace platform {

class SettingsDialog;

// Presents the settings dialog (or returns the one already shown); nullptr without a window.
SettingsDialog *openSettings();

} // namespace platform
