#pragma once
// The photo picker, presented over the window. The photo library is a file dialog shown inside
// the picker's own view (not the desktop's native one); the camera is the machine's first video
// input through Qt Multimedia, and a machine without one is told so on the picker. A picked file
// is read as a picture decoded scaled (PickedImage); a file that is none is refused with a message
// and the dialog stays for another choice.
#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>

class QCamera;
class QFileDialog;
class QImageCapture;
class QMediaCaptureSession;

namespace platform {

class ImagePickerController;

class ImagePickerControllerDelegate
{
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // The info holds the picked picture under ImagePickerController::OriginalImage (a QImage). The
    // delegate dismisses the picker.
    virtual void didFinishPickingMediaWithInfo(ImagePickerController *picker, const QVariantMap &info) = 0;
    // The platform's default closes the picker.
    virtual void imagePickerControllerDidCancel(ImagePickerController *picker);
};

class ImagePickerController : public ViewController
{
    Q_OBJECT
public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1 };
    static inline const QString OriginalImage = QStringLiteral("UIImagePickerControllerOriginalImage");

    explicit ImagePickerController(SourceType sourceType = SourceType::PhotoLibrary);
    ~ImagePickerController() override;

    static bool isSourceTypeAvailable(SourceType sourceType);

    SourceType sourceType() const { return m_sourceType; }
    // Weak, as on the phone.
    void setDelegate(ImagePickerControllerDelegate *delegate) { m_delegate = delegate; }

    // The folder the photo library opens in (the user's pictures folder when not set).
    static void setLibraryFolder(const QString &folder);

protected:
    void loadView() override;
    void viewWillDisappear(bool animated) override;

private:
    QWidget *makeLibraryView();
    QWidget *makeCameraView();
    void pickFile(const QString &path);
    void finishPicking(const QImage &image);
    void cancel();

    SourceType m_sourceType;
    WeakDelegate<ImagePickerControllerDelegate> m_delegate;
    QPointer<QFileDialog> m_dialog;
    QCamera *m_camera = nullptr;
    QImageCapture *m_capture = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    bool m_done = false;
};

} // namespace platform
