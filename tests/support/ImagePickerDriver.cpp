/*
 * Drives a picture pick through the real widgets in order: the action sheet, the gallery picker's
 * file dialog, then the crop screen. Each lookup polls for up to kStepTimeoutMs through waitFor or
 * QTest::qWaitFor. A step that times out logs through notWithinTheWait and returns null or false.
 * typeFileName, openTypedFile and cancelFileDialog each find the dialog again through fileDialog,
 * and pickFromGallery chains the steps with && so it stops at the first that fails.
 */
#include "support/ImagePickerDriver.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageCropView.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImagePickerController.h"
#include "support/PresentedScreen.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace imagepicker {

namespace {

// Always false, so a caller can write a wait || notWithinTheWait(...) and return the failure in
// one expression.
bool notWithinTheWait(const char *what)
{
    qWarning("image picker: %s (waited %d ms)", what, kStepTimeoutMs);
    return false;
}

// find is a plain function such as presented<T>; it is called on each poll until it gives
// non-null, and null comes back on timeout.
template <typename Found>
Found *waitFor(Found *(*find)(), const char *what)
{
    Found *found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = find()) != nullptr; }, kStepTimeoutMs))
        notWithinTheWait(what);
    return found;
}

QFileDialog *visibleFileDialog()
{
    auto *picker = harness::presented<platform::ImagePickerController>();
    if (!picker)
        return nullptr;
    // Only a visible dialog counts; hidden ones among the picker view's children are skipped.
    for (QFileDialog *dialog : picker->view()->findChildren<QFileDialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// The file dialog's standard button, once the dialog shows.
QPushButton *dialogButton(QDialogButtonBox::StandardButton which, const char *missing)
{
    // With no dialog the failure is logged twice: once by fileDialog after its wait, then with the
    // missing text here.
    QFileDialog *dialog = fileDialog();
    auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
    QPushButton *button = buttons ? buttons->button(which) : nullptr;
    if (!button)
        notWithinTheWait(missing);
    return button;
}

bool nothingPresented()
{
    return platform::Application::shared().window()->presentedViewControllers().isEmpty();
}

bool tapOnCrop(const QString &title)
{
    platform::ImageCropViewController *crop = cropScreen();
    if (!crop)
        return false;
    auto *button = crop->view()->findChild<QPushButton *>(title);
    if (!button) {
        qWarning("image picker: the crop screen has no %s button", qPrintable(title));
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitFor(nothingPresented, kStepTimeoutMs)
        || notWithinTheWait("the window still presents a screen after the crop");
}

} // namespace

platform::ActionSheet *pictureSheet()
{
    platform::ActionSheet *sheet =
        waitFor(&harness::presented<platform::ActionSheet>, "no picture sheet was presented");
    const QStringList offered = {QStringLiteral("Camera"), QStringLiteral("Gallery"), QStringLiteral("Cancel")};
    // The titles must match exactly and in this order; any other list logs the offered titles and
    // yields null, while a missing sheet has already been reported by waitFor.
    if (sheet && sheet->actionTitles() != offered) {
        qWarning("image picker: the sheet offers %s", qPrintable(sheet->actionTitles().join(QStringLiteral(", "))));
        return nullptr;
    }
    return sheet;
}

bool chooseOnSheet(const QString &title)
{
    platform::ActionSheet *sheet = pictureSheet();
    return sheet && sheet->tapAction(title);
}

QFileDialog *fileDialog()
{
    return waitFor(&visibleFileDialog, "no gallery file dialog was shown");
}

bool typeFileName(const QString &fileName)
{
    QFileDialog *dialog = fileDialog();
    if (!dialog)
        return false;
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name) {
        qWarning("image picker: the file dialog has no file name field");
        return false;
    }
    // Cleared first so the typed name replaces what the field held instead of extending it.
    name->clear();
    QTest::keyClicks(name, fileName);
    return true;
}

bool openTypedFile()
{
    QPushButton *open = dialogButton(QDialogButtonBox::Open, "no Open button was shown");
    if (!open)
        return false;
    // Open is clicked only once it is enabled; a button that stays disabled for the whole wait is
    // a failure.
    if (!QTest::qWaitFor([open] { return open->isEnabled(); }, kStepTimeoutMs))
        return notWithinTheWait("the file dialog's Open stays disabled");
    QTest::mouseClick(open, Qt::LeftButton);
    // Returns right after the click without waiting for the dialog to close; in pickFromGallery
    // the cropScreen wait covers what follows.
    return true;
}

bool cancelFileDialog()
{
    QPushButton *cancel = dialogButton(QDialogButtonBox::Cancel, "no Cancel button was shown");
    if (!cancel)
        return false;
    QTest::mouseClick(cancel, Qt::LeftButton);
    return QTest::qWaitFor([] { return !harness::presented<platform::ImagePickerController>(); }, kStepTimeoutMs)
        || notWithinTheWait("the gallery picker is still presented");
}

bool pickFromGallery(const QString &fileName)
{
    // The crop screen pointer converts to true only when that screen arrived within the wait.
    return chooseOnSheet(QStringLiteral("Gallery")) && typeFileName(fileName) && openTypedFile() && cropScreen();
}

platform::ImageCropViewController *cropScreen()
{
    return waitFor(&harness::presented<platform::ImageCropViewController>, "no crop screen was presented");
}

bool finishCrop()
{
    return tapOnCrop(QStringLiteral("Done"));
}

bool cancelCrop()
{
    return tapOnCrop(QStringLiteral("Cancel"));
}

} // namespace imagepicker
