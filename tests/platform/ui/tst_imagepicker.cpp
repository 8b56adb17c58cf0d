// The image pick and square crop a card editor goes through: the sheet, the photo library's file
// dialog inside the window, the crop screen, and the pictures read from the files picked.
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageCropView.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PickedImage.h"
#include "platform/ui/Window.h"

#include "support/BareApplication.h"
#include "support/ImagePickerDriver.h"
#include "support/PresentedScreen.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

using namespace platform;
using harness::presented;

namespace {

// A screen that picks a picture the way the card editors do: the sheet, the picker for the chosen
// source, the crop screen opened from the main queue once the picker goes, and the cropped picture.
class PickingScreen : public ViewController,
                      public ActionSheetDelegate,
                      public ImagePickerControllerDelegate,
                      public ImageCropViewControllerDelegate
{
public:
    // Builds the picture-source sheet. The tests read its titles back as Camera, Gallery, Cancel,
    // with cancel index 2, so Camera is index 0 and Gallery index 1 in clickedButtonAtIndex.
    void camera_click()
    {
        auto *sheet = new ActionSheet(QString(), this, QStringLiteral("Cancel"),
                                      {QStringLiteral("Camera"), QStringLiteral("Gallery")});
        // The sheet gets tag 10 before it is shown.
        sheet->setTag(10);
        sheet->showInView(view());
    }
    // Index 0 opens the camera picker and index 1 the photo library picker. Any other index
    // returns without presenting anything, so choosing Cancel (index 2) leaves cropped null.
    void clickedButtonAtIndex(ActionSheet *, int buttonIndex) override
    {
        if (buttonIndex != 0 && buttonIndex != 1)
            return;
        auto *picker = new ImagePickerController(buttonIndex == 0 ? ImagePickerController::SourceType::Camera
                                                                  : ImagePickerController::SourceType::PhotoLibrary);
        picker->setDelegate(this);
        presentViewController(picker, true);
    }
    // Dismisses the picker first and opens the crop screen only from a zero-delay timer on the
    // next turn of the event loop. The pick test checks that no ImagePickerController is presented
    // once the crop screen is found.
    void didFinishPickingMediaWithInfo(ImagePickerController *picker, const QVariantMap &info) override
    {
        picker->dismissViewControllerAnimated(true);
        // If the info map has no OriginalImage entry, value<QImage>() yields a null QImage, and
        // the crop screen is still opened with it.
        const QImage image = info.value(ImagePickerController::OriginalImage).value<QImage>();
        // The image is captured by value. With this as the timer's context, the lambda is dropped
        // if the screen is destroyed before the timer fires.
        QTimer::singleShot(0, this, [this, image] {
            auto *crop = new ImageCropViewController(image, ImageCropViewController::AspectRatioPreset::Square);
            crop->setDelegate(this);
            presentViewController(crop, false);
        });
    }
    // The cropped picture is kept in cropped, where the tests read it after finishCrop().
    void didCropToImage(ImageCropViewController *controller, const QImage &image) override
    {
        controller->dismissViewControllerAnimated(true);
        cropped = image;
    }
    // Cancelling the crop leaves cropped untouched and counts the cancel, which the cancel test
    // expects to be exactly 1.
    void didCancel(ImageCropViewController *controller) override
    {
        controller->dismissViewControllerAnimated(true);
        ++cropCancels;
    }

    QImage cropped;
    int cropCancels = 0;
};

// Red, green and blue bands of 100, 200 and 100 pixels across a 400 × 300 picture.
QImage bands()
{
    // Columns 0–99 are red, 100–299 green and 300–399 blue, for every row.
    QImage image(400, 300, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x) {
        const QRgb colour = x < 100 ? qRgb(255, 0, 0) : x < 300 ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, colour);
    }
    return image;
}

// If the open fails, QVERIFY records a failure and returns from this helper only, so nothing is
// written. QFile closes the file when it goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class ImagePickerTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. bands.png is a real picture, and notes.png is text under a
    // picture's name. The photo library is pointed at the temporary folder, which is where
    // pickInDialog requires the dialog to open.
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(bands().save(m_files.filePath("bands.png")));
        writeFile(m_files.filePath("notes.png"), "Shopping: bread, milk\n");
        ImagePickerController::setLibraryFolder(m_files.path());
    }
    // Each test gets a freshly launched application and a new PickingScreen as the window's root;
    // cleanup() terminates it again.
    void init()
    {
        bareapp::launch(true);
        m_screen = new PickingScreen;
        Application::shared().window()->setRootViewController(m_screen);
    }
    void cleanup() { bareapp::terminate(); }

    void pickCropAndGetThePicture()
    {
        m_screen->camera_click();
        ActionSheet *sheet = imagepicker::pictureSheet();
        QVERIFY(sheet);
        // Cancel was passed separately to the constructor yet is listed last.
        QCOMPARE(sheet->actionTitles(), QStringList({"Camera", "Gallery", "Cancel"}));
        QCOMPARE(sheet->cancelButtonIndex(), 2);
        QVERIFY(imagepicker::chooseOnSheet("Gallery"));

        QVERIFY(pickInDialog(m_files.filePath("bands.png")));
        auto *crop = imagepicker::cropScreen();
        QVERIFY(crop);
        // The picker was dismissed before the queued crop screen came up.
        QVERIFY(!presented<ImagePickerController>());
        // The square's side is the picture's shorter side, 300, centred across the width: (400 −
        // 300) / 2 = 50.
        QCOMPARE(crop->cropView()->cropRect(), QRect(50, 0, 300, 300)); // the middle square to start

        // Zoom to twice through the slider, then drag the picture far to the right: the crop stops
        // at the picture's left edge.
        crop->view()->findChild<QSlider *>("zoom")->setValue(200);
        // A slider value of 200 gives a zoom scale of 2.0.
        QCOMPARE(crop->cropView()->zoomScale(), 2.0);
        drag(crop->cropView(), QPoint(1000, 0));
        // At zoom 2 the square covers 300 / 2 = 150 pixels, still centred vertically at (300 −
        // 150) / 2 = 75. The drag to the right moves the crop left until it is held at x = 0.
        QCOMPARE(crop->cropView()->cropRect(), QRect(0, 75, 150, 150));
        QVERIFY(imagepicker::finishCrop());

        const QImage picture = m_screen->cropped;
        QCOMPARE(picture.size(), QSize(150, 150));
        // The crop spans x 0–149 of the bands: pixel (0, 0) is in the red band (0–99), and (149,
        // 149) is at picture x 149, inside the green band.
        QCOMPARE(picture.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(picture.pixel(149, 149), qRgb(0, 255, 0));
        // Retried because the dismissals are animated and may finish after the crop callback.
        QTRY_VERIFY(Application::shared().window()->presentedViewControllers().isEmpty());
    }

    void cancelAtEachStepGivesNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("sheet") << "sheet";
        QTest::newRow("file dialog") << "dialog";
        QTest::newRow("crop") << "crop";
    }
    // Cancels at the sheet, the file dialog or the crop screen. Every path must end with nothing
    // presented and no picture.
    void cancelAtEachStepGivesNothing()
    {
        QFETCH(QString, step);
        m_screen->camera_click();
        if (step == "sheet") {
            QVERIFY(imagepicker::chooseOnSheet("Cancel"));
        } else {
            QVERIFY(imagepicker::chooseOnSheet("Gallery"));
            if (step == "dialog") {
                QVERIFY(imagepicker::cancelFileDialog());
            } else {
                QVERIFY(pickInDialog(m_files.filePath("bands.png")));
                QVERIFY(imagepicker::cancelCrop());
                QCOMPARE(m_screen->cropCancels, 1);
            }
        }
        QTRY_VERIFY(Application::shared().window()->presentedViewControllers().isEmpty());
        // Runs any queued work and checks again, so a deferred crop screen appearing after the
        // window first emptied would still be caught.
        harness::runQueuedWork(); // nothing queued comes up afterwards
        QVERIFY(Application::shared().window()->presentedViewControllers().isEmpty());
        QVERIFY(m_screen->cropped.isNull());
    }

    // A file that is no picture gets a message; the dialog stays, and another file can be picked.
    void aFileThatIsNoPictureGetsAMessage()
    {
        m_screen->camera_click();
        QVERIFY(imagepicker::chooseOnSheet("Gallery"));
        // notes.png holds text, so reading it fails on its content.
        QVERIFY(pickInDialog(m_files.filePath("notes.png")));
        // visibleAlerts() also lists the action sheet, an ActionSheet, which is skipped. The last
        // other alert found is the one checked.
        AlertController *alert = nullptr;
        for (AlertController *shown : AlertController::visibleAlerts())
            if (!qobject_cast<ActionSheet *>(shown))
                alert = shown;
        QVERIFY(alert);
        QCOMPARE(alert->message(), QString("This file is not a picture."));
        QVERIFY(presented<ImagePickerController>());
        QVERIFY(!presented<ImageCropViewController>());
        // Dismissing the message leaves the same dialog open, so the second pick below goes
        // through it.
        alert->tapAction("OK");

        QVERIFY(pickInDialog(m_files.filePath("bands.png")));
        QVERIFY(imagepicker::cropScreen());
    }

    void filesThatAreNoPictureAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("text named as a picture") << "notes.png" << "This file is not a picture.";
        QTest::newRow("empty file") << "empty.jpg" << "This file is not a picture.";
        QTest::newRow("missing file") << "gone.jpg" << "This file cannot be read.";
        QTest::newRow("folder") << "folder.jpg" << "This file cannot be read.";
        QTest::newRow("pipe, never opened") << "pipe.jpg" << "This file cannot be read.";
    }
    // The fixtures are made for every row. The empty file is rewritten each time, and mkpath
    // succeeds when the folder already stands. The FIFO is made only when absent, since mkfifo
    // fails on an existing path. gone.jpg is never created.
    void filesThatAreNoPictureAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        writeFile(m_files.filePath("empty.jpg"), QByteArray());
        QDir(m_files.path()).mkpath("folder.jpg");
        // encodeName gives the path in the local 8-bit encoding that mkfifo takes.
        const QByteArray pipe = QFile::encodeName(m_files.filePath("pipe.jpg"));
        if (!QFile::exists(m_files.filePath("pipe.jpg")))
            QCOMPARE(mkfifo(pipe.constData(), 0600), 0);

        QString error;
        // Reads straight through PickedImage, without the dialog. No writer ever opens the pipe,
        // and a plain open of a FIFO for reading waits for one, so the pipe row also needs read to
        // return without waiting.
        QVERIFY(PickedImage::read(m_files.filePath(name), &error).isNull());
        QCOMPARE(error, message);
    }

    // A 12-megapixel photo comes out at half its size, decoded that way; pictures of other sizes
    // keep theirs or come down to the longest side the pick keeps.
    void aLargePhotoIsDecodedScaled()
    {
        // 4000 × 3000 is 12 megapixels, expected back at half each side, 2000 × 1500.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(qRgb(30, 120, 200));
        const QString path = m_files.filePath("photo.jpg");
        QVERIFY(photo.save(path, "JPEG", 90));
        // Releases the full-size pixels before the read.
        photo = QImage();
        QString error;
        const QImage picked = PickedImage::read(path, &error);
        QCOMPARE(picked.size(), QSize(2000, 1500));
        QVERIFY(error.isEmpty());

        // Each pair is an original size and its expected decoded size. 1000 × 800 and 2048 × 100
        // stay. 3000 × 4000 halves to 1500 × 2000. 10000 × 100 comes down to an eighth, 1250 × 12
        // (100 / 8 = 12.5 truncated). 40000 × 30000 comes down to a longest side of 2048, with
        // 30000 × 2048 / 40000 = 1536.
        const QList<QPair<QSize, QSize>> sizes = {
            {{1000, 800}, {1000, 800}},    {{2048, 100}, {2048, 100}},   {{3000, 4000}, {1500, 2000}},
            {{10000, 100}, {1250, 12}},    {{40000, 30000}, {2048, 1536}},
        };
        for (const auto &[original, decoded] : sizes)
            QCOMPARE(PickedImage::decodedSize(original), decoded);
    }

    // A machine without a camera says so when the camera is chosen; its cancel gives nothing.
    void cameraChoiceWithoutACamera()
    {
        // Only runs on a machine where the camera source reports unavailable.
        if (ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera))
            QSKIP("this machine has a camera");
        m_screen->camera_click();
        QVERIFY(imagepicker::chooseOnSheet("Camera"));
        auto *picker = presented<ImagePickerController>();
        QVERIFY(picker);
        auto *label = picker->view()->findChild<QLabel *>("noCamera");
        QVERIFY(label);
        QCOMPARE(label->text(), QString("No camera is available on this device."));
        // The picker's Cancel button is found by object name and clicked as a person would.
        QTest::mouseClick(picker->view()->findChild<QPushButton *>("Cancel"), Qt::LeftButton);
        QTRY_VERIFY(Application::shared().window()->presentedViewControllers().isEmpty());
        QVERIFY(m_screen->cropped.isNull());
    }

private:
    // Types the file's name into the presented picker's file dialog, which must be open in the
    // file's folder, and opens it, as a person would.
    static bool pickInDialog(const QString &path)
    {
        // Returns false when no file dialog is presented or when it is open in another folder,
        // warning with both paths.
        QFileDialog *dialog = imagepicker::fileDialog();
        if (!dialog)
            return false;
        const QString folder = QFileInfo(path).absolutePath();
        if (dialog->directory().absolutePath() != folder) {
            qWarning("the file dialog is open in %s, not in %s", qPrintable(dialog->directory().absolutePath()),
                     qPrintable(folder));
            return false;
        }
        // The && means the typed file is opened only if typing the name succeeded.
        return imagepicker::typeFileName(QFileInfo(path).fileName()) && imagepicker::openTypedFile();
    }

    // Sends a press at the view's centre, a single move by the offset and a release there.
    // sendEvent delivers each one at once, so the crop view has handled the whole drag before this
    // returns.
    static void drag(QWidget *view, const QPoint &by)
    {
        const QPointF from = view->rect().center();
        const QPointF to = from + by;
        QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // A move carries no button of its own but lists the left button as held.
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
        QCoreApplication::sendEvent(view, &move);
        QCoreApplication::sendEvent(view, &release);
    }

    // The temporary folder is removed when the test object is destroyed, after all tests.
    QTemporaryDir m_files;
    // Replaced by a fresh screen in each init().
    PickingScreen *m_screen = nullptr;
};

QTEST_MAIN(ImagePickerTest)
#include "tst_imagepicker.moc"
