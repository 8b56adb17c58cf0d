// The card image viewers against the local backend: the business card's image opened from the card
// screen in landscape, zoomed by double tap, replaced through the picker and the crop screen and
// removed; read-only from another person's card; the full-screen zoom viewer over it; and the
// card image screen with its overlay.
#include "CardTestKit.h"
#include "cards/BusinessCardVC.h"
#include "cards/ProfileLSView.h"
#include "cards/ProfileVC.h"
#include "cards/QmImageZoom.h"
#include "cards/ViewBusinessCardVC.h"
#include "core/net/BackendSettings.h"
#include "core/net/RetryTags.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"
#include "support/ImagePickerDriver.h"
#include "support/PresentedScreen.h"
#include "support/TextFit.h"
#include "support/Waiting.h"

#include <QBuffer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtMath>
#include <cmath>

using namespace cardkit;
using platform::Application;
using platform::ScrollView;
using platform::Window;
using harness::presented;

namespace {

constexpr int kSideMenuTag = 5676;
// The demo user's photographed card, wider than tall.
const QString kCardImage = QStringLiteral("business/demo-card.jpg");

Window *window()
{
    return Application::shared().window();
}

QWidget *sideMenu()
{
    return platform::viewWithTag(window(), kSideMenuTag);
}

bool isLandscape()
{
    return window()->size() == Window::kPortraitSize.transposed();
}

QPushButton *button(platform::ViewController *screen, const QString &name)
{
    return screen->view()->findChild<QPushButton *>(name);
}

void doubleTap(QWidget *view, const QPoint &at)
{
    QTest::qWait(QApplication::doubleClickInterval() + 50); // a new gesture, not the last one's third tap
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
}

bool zoomSettles(ScrollView *scroll, double scale)
{
    return QTest::qWaitFor([&] { return scroll->zoomScale() == scale && !scroll->isZoomAnimating(); }, 3000);
}

// Where the card's picture is drawn in the viewer: fitted, proportions kept, in its image view.
QRectF drawnCard(ViewBusinessCardVC *viewer)
{
    const QRect frame(viewer->img_card->mapTo(viewer->view(), QPoint(0, 0)), viewer->img_card->size());
    QSizeF size = viewer->img_card->image().deviceIndependentSize();
    size.scale(QSizeF(frame.size()), Qt::KeepAspectRatio);
    QRectF drawn(QPointF(), size);
    drawn.moveCenter(QRectF(frame).center());
    return drawn;
}

// The room below the bars, less the margin every edge of an unzoomed card keeps.
QRectF cardRoom(ViewBusinessCardVC *viewer)
{
    const int margin = ViewBusinessCardVC::kCardMargin;
    const int top = viewer->view_sub_header->geometry().bottom() + 1;
    return QRectF(0, top, viewer->view()->width(), viewer->view()->height() - top).adjusted(margin, margin, -margin, -margin);
}

// Centred to the half point: an odd difference of sizes leaves half a point to round.
bool isCentredIn(const QRect &frame, const QRect &bounds)
{
    const QPointF off = QRectF(frame).center() - QRectF(bounds).center();
    return qAbs(off.x()) <= 0.5 && qAbs(off.y()) <= 0.5;
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

// An image server that answers only when told: a picture that arrives after its viewer is gone.
class HeldImageServer
{
public:
    HeldImageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_waiting << socket;
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/held.png").arg(m_server.serverPort())); }
    int connections() const { return int(m_waiting.size()); }
    void answer(const QImage &image)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        for (QTcpSocket *socket : std::as_const(m_waiting)) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                          + QByteArray::number(png.size()) + "\r\n\r\n" + png);
            socket->flush();
        }
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_waiting;
};

// A backend that answers every request, once it has read it whole, with a redirect to another
// origin.
class RedirectingServer
{
public:
    RedirectingServer(const QByteArray &status, const QUrl &target)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, status, target] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, status, target] {
                    QByteArray &buffer = m_buffers[socket];
                    buffer += socket->readAll();
                    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
                    const QByteArray head = buffer.left(headEnd).toLower();
                    const qsizetype lengthAt = head.indexOf("content-length:");
                    const qint64 length = lengthAt < 0 ? 0 : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toLongLong();
                    if (headEnd < 0 || buffer.size() < headEnd + 4 + length)
                        return;
                    ++requests;
                    socket->write("HTTP/1.1 " + status + " Moved\r\nLocation: " + target.toEncoded()
                                  + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    int requests = 0;

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// A card screen's image delegate role, as the overlay reports to it.
class CardOptions : public QObject, public BusinessCardDelegate
{
public:
    void EditCardOption(const QPixmap &image) override { edits << image; }
    void DeleteCardOption(const QPixmap &image) override { deletions << image; }
    QList<QPixmap> edits;
    QList<QPixmap> deletions;
};

} // namespace

class CardImageViewerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;
    QJsonObject m_seededCard;
    QTemporaryDir m_files;
    QTemporaryDir m_imageCaches;
    int m_run = 0;

    Account &demo() { return *m_backend->state().accountById("101"); }

    int imageRequests() const
    {
        int count = 0;
        for (const ReceivedRequest &request : m_backend->journal())
            if (request.path.endsWith(kCardImage))
                ++count;
        return count;
    }

    // The card screen, then its card image tapped as a person does.
    ViewBusinessCardVC *openViewer(const QString &otherCustomerId = QString())
    {
        auto *card = pushCard<BusinessCardVC>(QStringLiteral("BusinessCardVC"), otherCustomerId);
        if (!waitForAnswer(*m_backend, otherCustomerId.isEmpty() ? "getBusinessProfile" : "getCustomerBusinessProfile",
                           card->view()))
            return nullptr;
        QTest::mouseClick(card->img_businessCard, Qt::LeftButton);
        auto *viewer = qobject_cast<ViewBusinessCardVC *>(topScreen());
        // The card screen's smaller decode shows first; the viewer's own, for its largest zoom,
        // is the whole picture.
        if (!viewer || !QTest::qWaitFor([viewer] { return viewer->img_card->image().size() == QSize(600, 340); }, 5000))
            return nullptr;
        return viewer;
    }

    // Replace on the viewer, Gallery, the file typed into the picker's dialog, Done on the crop.
    void replaceWith(ViewBusinessCardVC *viewer, const QString &fileName)
    {
        QTest::mouseClick(button(viewer, "replaceButton"), Qt::LeftButton);
        QVERIFY(imagepicker::chooseOnSheet("Gallery"));
        QVERIFY(imagepicker::fileDialog());
        harness::saveScreenshot("card-image-picker-landscape");
        QVERIFY(imagepicker::typeFileName(fileName));
        QVERIFY(imagepicker::openTypedFile());
        QVERIFY(imagepicker::cropScreen());
        harness::saveScreenshot("card-image-crop-landscape");
        QVERIFY(imagepicker::finishCrop());
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        m_seededCard = demo().businessCard;
        QVERIFY(m_files.isValid());
        QVERIFY(picture(400, 300).save(m_files.filePath("card.png")));
        QImage other = picture(300, 300);
        other.fill(Qt::red);
        QVERIFY(other.save(m_files.filePath("red.png")));
        platform::ImagePickerController::setLibraryFolder(m_files.path());
    }

    void init()
    {
        harness::clearStoredState();
        demo().businessCard = m_seededCard;
        demo().businessCard.insert("business_card", kCardImage);
        m_backend->state().connections().clear();
        launchSignedIn(*m_backend, "101");
        m_backend->clearJournal();
        platform::Toast::clearRecent();
        StoreManager::shared()->global_update_value = false;
        // An empty image cache: every test sees the fetches it causes.
        platform::ImageLoader::resetSharedForTesting(m_imageCaches.filePath(QString::number(++m_run)));
    }

    void cleanup()
    {
        harness::terminate();
        // Loads still waiting for a held answer end here, not in the application's teardown.
        platform::ImageLoader::resetSharedForTesting(m_imageCaches.filePath(QString::number(++m_run)));
    }

    // Landscape while the viewer shows, portrait under the zoom viewer presented over it, landscape
    // again when that closes, and portrait with the side menu back once the viewer is left.
    void landscapeWhileShownAlsoUnderTheZoomViewer()
    {
        QVERIFY(sideMenu());
        ViewBusinessCardVC *viewer = openViewer();
        QVERIFY(viewer);
        QCOMPARE(viewer->str_img_url, BackendSettings::imageBase() + kCardImage);
        QVERIFY(isLandscape());
        QCOMPARE(viewer->view()->size(), window()->size());
        QVERIFY(sideMenu()->isHidden());
        QVERIFY(viewer->btn_edit->isHidden() && viewer->btn_zoom->isHidden());
        QCOMPARE(viewer->img_card->size(), viewer->zoom_scroll->size());
        // Unzoomed, the whole card shows, with room around every edge.
        QVERIFY(cardRoom(viewer).contains(drawnCard(viewer)));
        QCOMPARE(harness::textThatDoesNotFit(viewer->view()), QStringList());
        harness::saveScreenshot("card-image-viewer-landscape");

        QTest::mouseClick(button(viewer, "zoomButton"), Qt::LeftButton);
        auto *zoom = presented<QmImageZoom>();
        QVERIFY(zoom);
        QVERIFY(!isLandscape());
        QVERIFY(!viewer->isAppearing());
        QCOMPARE(zoom->view()->size(), Window::kPortraitSize);
        QTRY_VERIFY(!zoom->zoom_imgView->image().isNull());
        QVERIFY(!zoom->zoom_imgView->isActivityIndicatorShown());
        // The card's photograph is wider than tall: it fills the width, centred.
        const QRect fitted = zoom->zoom_imgView->geometry();
        QCOMPARE(fitted.width(), zoom->img_scroll->width());
        QVERIFY(fitted.height() < zoom->img_scroll->height());
        QVERIFY(isCentredIn(fitted, zoom->img_scroll->rect()));
        harness::saveScreenshot("card-image-zoom-portrait");

        QTest::mouseClick(zoom->btn_close, Qt::LeftButton);
        QVERIFY(!presented<QmImageZoom>());
        QVERIFY(viewer->isAppearing());
        QVERIFY(isLandscape());
        QCOMPARE(viewer->view()->size(), window()->size());
        QCOMPARE(viewer->img_card->size(), viewer->zoom_scroll->size());
        QVERIFY(cardRoom(viewer).contains(drawnCard(viewer)));

        QTest::mouseClick(button(viewer, "backButton"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<BusinessCardVC *>(topScreen()));
        QVERIFY(!isLandscape());
        QVERIFY(!sideMenu()->isHidden());
        QCOMPARE(topScreen()->view()->size(), Window::kPortraitSize);
    }

    // One double tap zooms to 4 around the tapped point, the next back to 1; from exactly 2 a double
    // tap goes to 4. While the zoomed card is smaller than the view in a direction it stays centred
    // there; larger, it lies at the content's origin.
    void doubleTapZoomsAndTheImageStaysCentred()
    {
        ViewBusinessCardVC *viewer = openViewer();
        QVERIFY(viewer);
        ScrollView *scroll = viewer->zoom_scroll;
        const QSize view = scroll->size();
        const QPoint tapped(view.width() / 4, view.height() / 4);
        doubleTap(viewer->img_card, tapped);
        QVERIFY(zoomSettles(scroll, 4.0));
        QCOMPARE(viewer->img_card->size(), view * 4);
        QCOMPARE(viewer->img_card->pos(), QPoint(0, 0));
        // The tapped point is at the middle of the view now.
        QCOMPARE(scroll->contentOffset(), QPointF(tapped * 4) - QPointF(view.width() / 2.0, view.height() / 2.0));

        doubleTap(viewer->img_card, viewer->img_card->rect().center());
        QVERIFY(zoomSettles(scroll, 1.0));
        QCOMPARE(viewer->img_card->geometry(), QRect(QPoint(0, 0), view));

        scroll->setZoomScale(2.0);
        doubleTap(viewer->img_card, viewer->img_card->rect().center());
        QVERIFY(zoomSettles(scroll, 4.0));

        // Made narrower than the view: centred across, at the top down.
        scroll->setZoomScale(1.0);
        const int narrow = view.width() / 8;
        viewer->img_card->resize(narrow, view.height());
        scroll->setZoomScale(2.0);
        QCOMPARE(viewer->img_card->geometry(),
                 QRect(qRound((view.width() - 2 * narrow) / 2.0), 0, 2 * narrow, view.height() * 2));
        QCOMPARE(scroll->contentOffset().x(), 0.0);
    }

    // The full-screen viewer's own double tap goes the same way.
    void zoomViewerDoubleTap()
    {
        auto *zoom = new QmImageZoom;
        zoom->image = QPixmap::fromImage(picture(300, 600));
        harness::rootViewController()->presentViewController(zoom, false);
        const QRect fitted = zoom->zoom_imgView->geometry();
        doubleTap(zoom->zoom_imgView, zoom->zoom_imgView->rect().center());
        QVERIFY(zoomSettles(zoom->img_scroll, 4.0));
        QCOMPARE(zoom->zoom_imgView->size(), fitted.size() * 4);
        doubleTap(zoom->zoom_imgView, zoom->zoom_imgView->rect().center());
        QVERIFY(zoomSettles(zoom->img_scroll, 1.0));
        QCOMPARE(zoom->zoom_imgView->geometry(), fitted);
    }

    // Over a white picture zoomed under it, "X" still shows: its white glyph on a dark disc.
    void zoomViewerCloseButtonShowsOverALightPicture()
    {
        auto *zoom = new QmImageZoom;
        QImage white(600, 600, QImage::Format_RGB32);
        white.fill(Qt::white);
        zoom->image = QPixmap::fromImage(white);
        harness::rootViewController()->presentViewController(zoom, false);
        zoom->img_scroll->setZoomScale(QmImageZoom::kMaximumZoom);
        const QString shot = harness::saveScreenshot("card-image-zoom-light-picture");
        const QImage shown = zoom->view()->grab().toImage();
        const QRect button = zoom->btn_close->geometry();
        const QPoint centre = button.center();
        QCOMPARE(shown.pixelColor(button.left() - 4, centre.y()), QColor(Qt::white)); // the picture is under it
        int glyph = 0;
        for (int x = -3; x <= 3; ++x)
            for (int y = -3; y <= 3; ++y)
                glyph = qMax(glyph, shown.pixelColor(centre + QPoint(x, y)).lightness());
        QVERIFY2(glyph > 230, qPrintable(shot));
        // Around the glyph, inside the ring.
        for (int step = 0; step < 8; ++step) {
            const double angle = qDegreesToRadians(45.0 * step);
            const QPoint around = centre + QPoint(qRound(10 * std::cos(angle)), qRound(10 * std::sin(angle)));
            QVERIFY2(shown.pixelColor(around).lightness() < 128, qPrintable(shot));
        }
    }

    // Escape closes the zoom viewer as "X" does, and only it: the card image viewer stays beneath.
    void zoomViewerClosesOnEscape()
    {
        ViewBusinessCardVC *viewer = openViewer();
        QVERIFY(viewer);
        QTest::mouseClick(button(viewer, "zoomButton"), Qt::LeftButton);
        auto *zoom = presented<QmImageZoom>();
        QVERIFY(zoom);
        QTest::keyClick(zoom->view(), Qt::Key_Escape);
        QVERIFY(!presented<QmImageZoom>());
        QCOMPARE(topScreen(), viewer);
        QVERIFY(isLandscape());
    }

    // The picture fits whole within the viewer's scroll view, its proportions kept, in either
    // orientation of the window: a square in landscape is as high as the view, not as wide.
    void zoomViewerFitsThePicture_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("fitted");
        // Portrait: the scroll view is 375 × 627; landscape: 667 × 335.
        QTest::newRow("wide, portrait") << false << QSize(800, 400) << QSize(375, 188);
        QTest::newRow("square, portrait") << false << QSize(500, 500) << QSize(375, 375);
        QTest::newRow("tall, portrait") << false << QSize(400, 1254) << QSize(200, 627);
        QTest::newRow("square, landscape") << true << QSize(500, 500) << QSize(335, 335);
        QTest::newRow("wide, landscape") << true << QSize(1334, 500) << QSize(667, 250);
        QTest::newRow("tall, landscape") << true << QSize(400, 800) << QSize(168, 335);
    }

    void zoomViewerFitsThePicture()
    {
        QFETCH(bool, landscape);
        QFETCH(QSize, image);
        QFETCH(QSize, fitted);
        window()->setLandscape(landscape);
        auto *zoom = new QmImageZoom;
        zoom->image = QPixmap::fromImage(picture(image.width(), image.height()));
        harness::rootViewController()->presentViewController(zoom, false);
        QCOMPARE(zoom->zoom_imgView->size(), fitted);
        QVERIFY(isCentredIn(zoom->zoom_imgView->geometry(), zoom->img_scroll->rect()));
        // Turned while it shows, the picture is fitted anew.
        window()->setLandscape(!landscape);
        const QSize turned = zoom->zoom_imgView->size();
        QVERIFY(turned.width() <= zoom->img_scroll->width() && turned.height() <= zoom->img_scroll->height());
        QVERIFY(turned.width() == zoom->img_scroll->width() || turned.height() == zoom->img_scroll->height());
        window()->setLandscape(false);
    }

    // A large picture is decoded for what the largest zoom shows, so a zoomed card stays sharp.
    void zoomViewerDecodesForItsLargestZoom()
    {
        HeldImageServer server;
        auto *zoom = new QmImageZoom;
        zoom->image_url = server.url();
        harness::rootViewController()->presentViewController(zoom, false);
        QTRY_COMPARE(server.connections(), 1);
        server.answer(picture(4000, 2000));
        QTRY_VERIFY(!zoom->zoom_imgView->image().isNull());
        const QSize zoomed = zoom->zoom_imgView->size() * QmImageZoom::kMaximumZoom;
        const QSize decoded = zoom->zoom_imgView->image().size();
        QVERIFY2(decoded.width() >= zoomed.width() && decoded.height() >= zoomed.height(),
                 qPrintable(QString("%1x%2 for %3x%4").arg(decoded.width()).arg(decoded.height()).arg(zoomed.width()).arg(zoomed.height())));
    }

    // A picture given directly is shown and nothing is fetched; one still on its way when the viewer
    // is closed changes nothing.
    void zoomViewerGivenPictureAndLatePicture()
    {
        HeldImageServer server;
        auto *given = new QmImageZoom;
        given->image = QPixmap::fromImage(picture(200, 100));
        given->image_url = server.url();
        harness::rootViewController()->presentViewController(given, false);
        QTest::qWait(200);
        QCOMPARE(server.connections(), 0);
        QCOMPARE(given->zoom_imgView->image().size(), QSize(200, 100));
        given->cancelButtonClicked(nullptr);

        QPointer<QmImageZoom> loading = new QmImageZoom;
        loading->image_url = server.url();
        harness::rootViewController()->presentViewController(loading, false);
        QVERIFY(loading->zoom_imgView->isActivityIndicatorShown());
        QTRY_COMPARE(server.connections(), 1);
        harness::saveScreenshot("card-image-zoom-loading");
        QCOMPARE(harness::textThatDoesNotFit(loading->view()), QStringList());
        QTest::mouseClick(loading->btn_close, Qt::LeftButton);
        QVERIFY(window()->presentedViewControllers().isEmpty());
        QTRY_VERIFY(loading.isNull());
        server.answer(picture(100, 100));
        QTest::qWait(200);
        QVERIFY(window()->presentedViewControllers().isEmpty());
    }

    // Replaced through the picker and the crop screen: a refusal keeps the card on show; the next
    // pick is the one uploaded and shown once accepted, and the viewer stays.
    void replaceThroughThePicker()
    {
        ViewBusinessCardVC *viewer = openViewer();
        QVERIFY(viewer);
        const QImage before = viewer->img_card->image().toImage();
        m_backend->answerOnce("updateBusinessCard", false, 400, "The picture could not be stored");
        replaceWith(viewer, "card.png");
        QTRY_COMPARE(platform::Toast::lastText(), QString("The picture could not be stored"));
        QCOMPARE(viewer->img_card->image().toImage(), before);
        QCOMPARE(viewer->profile_img_data.size(), QSize(300, 300));
        QVERIFY(!StoreManager::shared()->global_update_value);

        replaceWith(viewer, "red.png");
        QTRY_COMPARE(requestsTo(*m_backend, "updateBusinessCard").size(), 2);
        QTRY_VERIFY(!platform::ProgressHUD::isShown(viewer->view()));
        const ReceivedRequest upload = m_backend->journal().last();
        QVERIFY(upload.part("image"));
        QCOMPARE(QImage::fromData(upload.part("image")->bytes).pixelColor(150, 150).red() > 200, true);
        QCOMPARE(viewer->img_card->image().toImage().pixelColor(150, 150).red() > 200, true);
        QVERIFY(StoreManager::shared()->global_update_value);
        QCOMPARE(topScreen(), viewer);
        QVERIFY(isLandscape());
        QTRY_VERIFY(!platform::Toast::lastText().isEmpty() && platform::Toast::lastText() != "The picture could not be stored");

        // Back on the card screen the card is fetched again and shows the new image.
        QTest::mouseClick(button(viewer, "backButton"), Qt::LeftButton);
        QTRY_COMPARE(requestsTo(*m_backend, "getBusinessProfile").size(), 2);
        QVERIFY(!StoreManager::shared()->global_update_value);
    }

    // A replacement answered with a redirect to another origin is not sent there, and is told as
    // a refusal: the toast shows and the card on show stays.
    void replaceAnsweredWithARedirect_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("302") << QByteArray("302");
        QTest::newRow("307") << QByteArray("307");
        QTest::newRow("308") << QByteArray("308");
    }
    void replaceAnsweredWithARedirect()
    {
        QFETCH(QByteArray, status);
        ViewBusinessCardVC *viewer = openViewer();
        QVERIFY(viewer);
        const QImage before = viewer->img_card->image().toImage();
        const QByteArray backend = qgetenv("QUORVANTEL_BACKEND_URL");
        RedirectingServer redirecting(status, m_backend->baseUrl().resolved(QUrl("/quorvantel/api/updateBusinessCard")));
        qputenv("QUORVANTEL_BACKEND_URL", redirecting.url().toEncoded());
        replaceWith(viewer, "red.png");
        qputenv("QUORVANTEL_BACKEND_URL", backend);
        QTRY_COMPARE(platform::Toast::lastText(),
                     QString("Unexpected answer from the server (HTTP %1).").arg(QString::fromLatin1(status)));
        QCOMPARE(redirecting.requests, 1);
        QCOMPARE(requestsTo(*m_backend, "updateBusinessCard").size(), 0);
        QVERIFY(!platform::ProgressHUD::isShown(viewer->view()));
        QCOMPARE(viewer->img_card->image().toImage(), before);
        QVERIFY(!StoreManager::shared()->global_update_value);
    }

    // Removed without a question; with an expired token the removal is sent again after the
    // refresh. The viewer goes, the window is portrait, and the card screen has no image panel.
    void removeAfterATokenRefresh()
    {
        ViewBusinessCardVC *viewer = openViewer();
        QVERIFY(viewer);
        const QList<platform::ViewController *> stack = rootNavigation()->viewControllers();
        auto *card = qobject_cast<BusinessCardVC *>(stack.at(stack.size() - 2));
        QVERIFY(card);
        m_backend->expireAccessToken(StoreManager::shared()->global_auth_key);
        QTest::mouseClick(button(viewer, "removeButton"), Qt::LeftButton);
        QTRY_COMPARE(topScreen(), card);
        QCOMPARE(requestsTo(*m_backend, "deleteBusinessCard").size(), 2);
        QVERIFY(!isLandscape());
        QVERIFY(!sideMenu()->isHidden());
        QVERIFY(waitForAnswer(*m_backend, "getBusinessProfile", card->view(), 2));
        QVERIFY(card->view_businessCard->isHidden());
        QCOMPARE(card->str_business_card_url, QString(""));
    }

    // From another person's card the viewer only shows and zooms: no replace or remove, and even
    // driven from code or by another screen's refresh it sends nothing.
    void otherPersonsCardIsReadOnly()
    {
        m_backend->state().accountById("102")->businessCard.insert("business_card", kCardImage);
        m_backend->state().connections().share("102", "101", CardType::Business);
        ViewBusinessCardVC *viewer = openViewer("102");
        QVERIFY(viewer);
        QVERIFY(isLandscape());
        QVERIFY(!button(viewer, "replaceButton"));
        QVERIFY(!button(viewer, "removeButton"));
        QVERIFY(button(viewer, "zoomButton"));
        QCOMPARE(harness::textThatDoesNotFit(viewer->view()), QStringList());
        harness::saveScreenshot("card-image-viewer-other-person");

        viewer->editButtonClicked(nullptr);
        viewer->removeButtonClicked(nullptr);
        viewer->profile_img_data = picture(50, 50);
        for (const QString &tag : {RetryTags::UpdateProfileCard, RetryTags::DeleteCard})
            platform::NotificationCenter::defaultCenter().postNotification(TokenNotifications::UpdateToken, tag);
        QVERIFY(window()->presentedViewControllers().isEmpty());
        QVERIFY(harness::backendRoundTrip());
        QCOMPARE(requestsTo(*m_backend, "updateBusinessCard"), QStringList());
        QCOMPARE(requestsTo(*m_backend, "deleteBusinessCard"), QStringList());

        doubleTap(viewer->img_card, viewer->img_card->rect().center());
        QVERIFY(zoomSettles(viewer->zoom_scroll, 4.0));
        QTest::mouseClick(button(viewer, "zoomButton"), Qt::LeftButton);
        QVERIFY(presented<QmImageZoom>());
    }

    // The card image screen loads its image once when a URL is given, and nothing without one.
    void cardImageScreen()
    {
        auto *empty = pushCard<ProfileVC>(QStringLiteral("ProfileVC"));
        QVERIFY(empty->img_card->image().isNull());
        QCOMPARE(imageRequests(), 0); // and still none once the next screen's image has come (below)
        QTest::mouseClick(button(empty, "backButton"), Qt::LeftButton);
        QTRY_VERIFY(topScreen() != empty);

        auto *screen = qobject_cast<ProfileVC *>(
            platform::Storyboard::named("Main").instantiateViewControllerWithIdentifier("ProfileVC"));
        screen->str_img_url = BackendSettings::imageBase() + kCardImage;
        rootNavigation()->pushViewController(screen, false);
        QTRY_VERIFY(!screen->img_card->image().isNull());
        QCOMPARE(imageRequests(), 1); // this screen's only
        QCOMPARE(harness::textThatDoesNotFit(screen->view()), QStringList());
        harness::saveScreenshot("card-image-screen");
    }

    // The overlay tells its delegate the image on show at that moment (none while it loads) and
    // goes in every case; it loads its image once, however often it draws or shows again.
    void cardImageOverlay()
    {
        HeldImageServer held;
        CardOptions options;
        QWidget *host = topScreen()->view();
        QPointer<ProfileLSView> loading = new ProfileLSView(host);
        loading->str_img_url = held.url().toString();
        loading->delegates = &options;
        loading->setGeometry(host->rect());
        loading->show();
        QTest::mouseClick(loading->btn_remove, Qt::LeftButton);
        QCOMPARE(options.deletions.size(), 1);
        QVERIFY(options.deletions.first().isNull());
        QTRY_VERIFY(loading.isNull());

        QPointer<ProfileLSView> overlay = new ProfileLSView(host);
        overlay->str_img_url = BackendSettings::imageBase() + kCardImage;
        overlay->delegates = &options;
        overlay->setGeometry(host->rect());
        overlay->show();
        QTRY_VERIFY(!overlay->img_card->image().isNull());
        for (int i = 0; i < 3; ++i) {
            overlay->repaint();
            overlay->hide();
            overlay->show();
        }
        QTest::qWait(100);
        QCOMPARE(imageRequests(), 1);
        QCOMPARE(harness::textThatDoesNotFit(overlay), QStringList());
        harness::saveScreenshot("card-image-overlay");
        QTest::mouseClick(overlay->btn_edit, Qt::LeftButton);
        QCOMPARE(options.edits.size(), 1);
        QVERIFY(!options.edits.first().isNull());
        QTRY_VERIFY(overlay.isNull());

        QPointer<ProfileLSView> backOnly = new ProfileLSView(host);
        backOnly->delegates = &options;
        backOnly->show();
        QTest::mouseClick(backOnly->btn_back, Qt::LeftButton);
        QTRY_VERIFY(backOnly.isNull());
        QCOMPARE(options.edits.size() + options.deletions.size(), 2);
    }
};

QTEST_MAIN(CardImageViewerTest)
#include "tst_cardimageviewer.moc"
