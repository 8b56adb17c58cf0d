#pragma once
// The pick and square crop a card editor runs for one of its pictures: the sheet "Cancel",
// "Camera", "Gallery" (tag 10), the picker for the chosen source, the square crop screen opened
// from the main queue once the picker goes, and at the end the cropped picture or the cancel,
// told once the crop screen has gone. What the picture is for, and its upload, stay with the screen.
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageCropView.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImagePickerController.h"

#include <QImage>
#include <QObject>
#include <functional>

namespace platform {
class ViewController;
}

class CardImagePick : public QObject,
                      public platform::ActionSheetDelegate,
                      public platform::ImagePickerControllerDelegate,
                      public platform::ImageCropViewControllerDelegate
{
    Q_OBJECT
public:
    static constexpr int kSheetTag = 10;

    // Owned by the screen, which presents the sheet, the picker and the crop screen.
    CardImagePick(platform::ViewController *screen, std::function<void(const QImage &image)> onCropped,
                  std::function<void()> onCancelled);

    // The pick sheet.
    void camera_click();

    void clickedButtonAtIndex(platform::ActionSheet *sheet, int buttonIndex) override;
    void didFinishPickingMediaWithInfo(platform::ImagePickerController *picker, const QVariantMap &info) override;
    void didCropToImage(platform::ImageCropViewController *controller, const QImage &image) override;
    void didCancel(platform::ImageCropViewController *controller) override;

private:
    platform::ViewController *m_screen;
    std::function<void(const QImage &)> m_onCropped;
    std::function<void()> m_onCancelled;
};
