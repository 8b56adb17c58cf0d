/*
 * Runs one picture pick for a card screen as a chain of delegate calls. camera_click shows the
 * sheet, the sheet's choice opens the picker, and the picker's image opens the square crop screen.
 * The crop's result or cancel then reaches the screen's callbacks. Every screen is presented
 * through m_screen.
 */
#include "cards/CardImagePick.h"

#include "platform/foundation/DebugLog.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QTimer>

CardImagePick::CardImagePick(platform::ViewController *screen, std::function<void(const QImage &)> onCropped,
                             std::function<void()> onCancelled)
    : QObject(screen), m_screen(screen), m_onCropped(std::move(onCropped)), m_onCancelled(std::move(onCancelled))
{
}

void CardImagePick::camera_click()
{
    auto *sheet = new platform::ActionSheet(QString(), this, QStringLiteral("Cancel"),
                                            {QStringLiteral("Camera"), QStringLiteral("Gallery")});
    sheet->setTag(kSheetTag);
    sheet->showInView(m_screen->view());
}

void CardImagePick::clickedButtonAtIndex(platform::ActionSheet *, int buttonIndex)
{
    using Source = platform::ImagePickerController::SourceType;
    // Index 0 opens the camera and index 1 the photo library. Any other index ends the pick
    // without calling either callback.
    if (buttonIndex != 0 && buttonIndex != 1)
        return;
    auto *picker = new platform::ImagePickerController(buttonIndex == 0 ? Source::Camera : Source::PhotoLibrary);
    picker->setDelegate(this);
    m_screen->presentViewController(picker, true);
}

void CardImagePick::didFinishPickingMediaWithInfo(platform::ImagePickerController *picker, const QVariantMap &info)
{
    picker->dismissViewControllerAnimated(true);
    const QImage image = info.value(platform::ImagePickerController::OriginalImage).value<QImage>();
    // From the main queue, once the picker is on its way out; nothing opens for a closed screen.
    QTimer::singleShot(0, this, [this, image] {
        auto *crop = new platform::ImageCropViewController(image, platform::ImageCropViewController::AspectRatioPreset::Square);
        crop->setDelegate(this);
        m_screen->presentViewController(crop, false);
    });
}

void CardImagePick::didCropToImage(platform::ImageCropViewController *controller, const QImage &image)
{
    // The dismissal completes later. The guard skips the callback if this object was deleted in
    // the meantime.
    QPointer<CardImagePick> self(this);
    controller->dismissViewControllerAnimated(true, [self, image] {
        if (!self)
            return;
        // The message is built in a lambda, so the text is only made when the log asks for it.
        platform::DebugLog::log([&image] {
            return QStringLiteral("Image : <QImage: size {%1, %2}>").arg(image.width()).arg(image.height());
        });
        self->m_onCropped(image);
    });
}

void CardImagePick::didCancel(platform::ImageCropViewController *controller)
{
    // Unlike a crop, the cancel is reported at once, without waiting for the dismissal to finish.
    controller->dismissViewControllerAnimated(true);
    m_onCancelled();
}
