#pragma once
// The square crop screen: the picked picture under a square frame, to move and zoom, with
// "Cancel" and "Done". Done hands the delegate the part of the picture under the frame.
#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QPointer>

namespace platform {

class ImageCropView;
class ImageCropViewController;

class ImageCropViewControllerDelegate
{
public:
    virtual ~ImageCropViewControllerDelegate() = default;
    // The delegate dismisses the crop screen in both cases.
    virtual void didCropToImage(ImageCropViewController *controller, const QImage &image) = 0;
    virtual void didCancel(ImageCropViewController *controller) = 0;
};

class ImageCropViewController : public ViewController
{
    Q_OBJECT
public:
    enum class AspectRatioPreset { Square };

    explicit ImageCropViewController(const QImage &image, AspectRatioPreset preset = AspectRatioPreset::Square);

    // Weak, as on the phone.
    void setDelegate(ImageCropViewControllerDelegate *delegate) { m_delegate = delegate; }
    AspectRatioPreset aspectRatioPreset() const { return m_preset; }
    ImageCropView *cropView() const { return m_cropView; }

    // The two buttons, as a tap on them.
    void done();
    void cancel();

protected:
    void loadView() override;

private:
    QImage m_image;
    AspectRatioPreset m_preset;
    WeakDelegate<ImageCropViewControllerDelegate> m_delegate;
    QPointer<ImageCropView> m_cropView;
    bool m_finished = false;
};

} // namespace platform
