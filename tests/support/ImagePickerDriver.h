#pragma once
// Drives the image pick a screen presents, step by step as a person does: the picture sheet, the
// gallery's file dialog inside the window, and the square crop screen. Each step waits a bounded
// time for its screen or widget and returns false (or null), with a warning that says which one
// did not come, so a test wraps it in QVERIFY.
#include <QString>

class QFileDialog;

namespace platform {
class ActionSheet;
class ImageCropViewController;
}

namespace imagepicker {

// How long a step waits for its screen or widget.
constexpr int kStepTimeoutMs = 5000;

// The presented picture sheet, offering "Camera", "Gallery" and "Cancel" in that order.
platform::ActionSheet *pictureSheet();
// Taps the picture sheet's action by its title.
bool chooseOnSheet(const QString &title);

// The visible file dialog of the presented gallery picker.
QFileDialog *fileDialog();
// Types the name into the dialog's file name field, replacing what it held.
bool typeFileName(const QString &fileName);
// Open, once the dialog takes the typed name.
bool openTypedFile();
// Cancel in the dialog; waits until the picker has gone.
bool cancelFileDialog();

// "Gallery" on the sheet, the file's name typed into the dialog and opened: the crop screen shows.
bool pickFromGallery(const QString &fileName);

// The presented crop screen.
platform::ImageCropViewController *cropScreen();
// Done or Cancel on the crop screen; each waits until the window presents nothing more.
bool finishCrop();
bool cancelCrop();

} // namespace imagepicker
