/*
 * Runs the photo picker: loadView fills it with either an embedded file dialog for the library or
 * a camera preview with a shutter button. Both paths end in finishPicking, which hands the picture
 * to the delegate under OriginalImage, or in cancel. m_done lets only the first of those reach the
 * delegate, and both stop the camera. A file that does not read as a picture swaps in a fresh
 * dialog and shows an alert, leaving the picker open. Without a delegate the picker dismisses
 * itself.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/PickedImage.h"

#include <QCamera>
#include <QDir>
#include <QFileDialog>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace platform {

namespace {

// Shared by every picker and set through setLibraryFolder; it stays empty until set.
QString &libraryFolder()
{
    static QString folder;
    return folder;
}

QPushButton *barButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    // The title doubles as the object name, so a button can be found by its text.
    button->setObjectName(title);
    button->setFlat(true);
    button->setMinimumHeight(44);
    return button;
}

} // namespace

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController *picker)
{
    picker->dismissViewControllerAnimated(true);
}

ImagePickerController::ImagePickerController(SourceType sourceType) : m_sourceType(sourceType) {}

ImagePickerController::~ImagePickerController() = default;

// The library is always offered; the camera is offered only when at least one video input is
// listed.
bool ImagePickerController::isSourceTypeAvailable(SourceType sourceType)
{
    return sourceType == SourceType::PhotoLibrary || !QMediaDevices::videoInputs().isEmpty();
}

void ImagePickerController::setLibraryFolder(const QString &folder)
{
    libraryFolder() = folder;
}

void ImagePickerController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("imagePicker"));
    view->setAttribute(Qt::WA_StyledBackground, true);
    view->setStyleSheet(QStringLiteral("#imagePicker { background-color: white; }"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sourceType == SourceType::Camera ? makeCameraView() : makeLibraryView());
    setView(view);
}

QWidget *ImagePickerController::makeLibraryView()
{
    // An unset folder falls back to the pictures location, and a folder that does not exist falls
    // back to the home folder.
    QString folder = libraryFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Photos"), folder);
    // Qt::Widget makes the dialog an ordinary child once the layout takes it, rather than a window
    // of its own.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setViewMode(QFileDialog::List);
    dialog->setNameFilters({QStringLiteral("Pictures (*.jpg *.jpeg *.png *.gif *.bmp *.webp)"),
                            QStringLiteral("All files (*)")});
    dialog->setSizeGripEnabled(false);
    // Its end hides it like a dialog; the picker decides what follows, once it is hidden.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { pickFile(dialog->selectedFiles().value(0)); });
    connect(dialog, &QDialog::rejected, this, &ImagePickerController::cancel);
    // Kept so that pickFile can replace this dialog after a bad file.
    m_dialog = dialog;
    return dialog;
}

QWidget *ImagePickerController::makeCameraView()
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    auto *cancelButton = barButton(QStringLiteral("Cancel"), panel);
    connect(cancelButton, &QPushButton::clicked, this, &ImagePickerController::cancel);

    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // With no camera, the panel says so and offers only Cancel; no camera objects are made, so
    // m_camera stays null.
    if (device.isNull()) {
        auto *label = new QLabel(QStringLiteral("No camera is available on this device."), panel);
        label->setObjectName(QStringLiteral("noCamera"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        layout->addStretch(1);
        layout->addWidget(label);
        layout->addStretch(1);
        layout->addWidget(cancelButton);
        return panel;
    }

    auto *preview = new QVideoWidget(panel);
    // These are parented to the controller, so they live as long as it does.
    m_camera = new QCamera(device, this);
    m_capture = new QImageCapture(this);
    m_session = new QMediaCaptureSession(this);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoOutput(preview);
    auto *takeButton = barButton(QStringLiteral("Take Photo"), panel);
    connect(takeButton, &QPushButton::clicked, m_capture, [this] {
        // A tap while the capture is not ready is dropped, not queued.
        if (m_capture->isReadyForCapture())
            m_capture->capture();
    });
    connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &frame) {
        // The frame is scaled to PickedImage::decodedSize, keeping its aspect ratio, only when
        // that differs from its own size.
        const QSize fitted = PickedImage::decodedSize(frame.size());
        finishPicking(fitted == frame.size() ? frame
                                             : frame.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    });
    auto *bar = new QHBoxLayout;
    bar->addWidget(cancelButton);
    bar->addStretch(1);
    bar->addWidget(takeButton);
    layout->addWidget(preview, 1);
    layout->addLayout(bar);
    m_camera->start();
    return panel;
}

// Leaving the screen stops the camera preview; a library picker has no camera, so this does
// nothing for it.
void ImagePickerController::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated)
    if (m_camera)
        m_camera->stop();
}

void ImagePickerController::pickFile(const QString &path)
{
    QString message;
    const QImage image = PickedImage::read(path, &message);
    if (image.isNull()) {
        // A fresh dialog in the same folder stays for another choice, under the message (the one
        // that closed cannot be opened again in place).
        if (m_dialog) {
            QWidget *closed = m_dialog;
            const QString folder = m_dialog->directory().absolutePath();
            // makeLibraryView points m_dialog at the new dialog, so the setDirectory below opens
            // it in the folder the user was in.
            QWidget *fresh = makeLibraryView();
            m_dialog->setDirectory(folder);
            // The layout hands the closed dialog's item back to us: ours to delete.
            delete closed->parentWidget()->layout()->replaceWidget(closed, fresh);
            fresh->show();
            closed->deleteLater(); // its signal is still being sent
        }
        // The reader's message fills the alert, and OK only closes it, leaving the fresh dialog
        // for another choice.
        auto *alert = new AlertController(QString(), message);
        alert->addAction(QStringLiteral("OK"), AlertController::ActionStyle::Cancel);
        presentViewController(alert, true);
        return;
    }
    finishPicking(image);
}

void ImagePickerController::finishPicking(const QImage &image)
{
    // A second capture, or a pick after a cancel, is ignored.
    if (m_done)
        return;
    m_done = true;
    if (m_camera)
        m_camera->stop();
    if (ImagePickerControllerDelegate *delegate = m_delegate.get())
        delegate->didFinishPickingMediaWithInfo(this, {{OriginalImage, image}});
    else
        dismissViewControllerAnimated(true);
}

void ImagePickerController::cancel()
{
    // Reached from the dialog's rejection or the camera's Cancel button; after a pick it does
    // nothing.
    if (m_done)
        return;
    m_done = true;
    if (m_camera)
        m_camera->stop();
    if (ImagePickerControllerDelegate *delegate = m_delegate.get())
        delegate->imagePickerControllerDidCancel(this);
    else
        dismissViewControllerAnimated(true);
}

} // namespace platform
