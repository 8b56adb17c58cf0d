// The image loader and image view against a tiny HTTP server that counts what it is asked.
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QBuffer>
#include <QDateTime>
#include <QNetworkDiskCache>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using platform::ImageLoader;
using platform::ImageView;

namespace {

QByteArray pngOf(const QColor &color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray encoded(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QColor colorOf(const QPixmap &pixmap)
{
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(0, 0);
}

// Puts the bytes in the disk cache folder as the loader keeps a picture there.
void putOnDisk(const QString &folder, const QUrl &url, const QByteArray &bytes)
{
    QNetworkDiskCache disk;
    disk.setCacheDirectory(folder);
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    QIODevice *device = disk.prepare(meta);
    QVERIFY(device);
    device->write(bytes);
    disk.insert(device);
}

QPixmap filled(const QColor &color)
{
    QPixmap pixmap(2, 2);
    pixmap.fill(color);
    return pixmap;
}

// Answers "/<color>.png" with a PNG of that colour, "/slow/<color>.png" only once released,
// "/<name>.txt" with text, "/private..." with a demand for a password, "/moved?<url>" with a
// redirect there, "/wide.png" with a 2000×1000 picture, "/huge.bmp" with a picture past the body
// limit, and anything else with 404. Every request's path and headers are kept.
class ImageServer : public QObject
{
public:
    ImageServer()
    {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }
    void releaseSlow()
    {
        for (const auto &[socket, path] : std::as_const(held))
            if (socket)
                answer(socket, path);
        held.clear();
    }

    QStringList paths;
    QList<QList<QByteArray>> headerNames;   // lower-case, per request
    QList<QPair<QPointer<QTcpSocket>, QString>> held;

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> lines = buffer.left(buffer.indexOf("\r\n\r\n")).split('\n');
        const QString path = QString::fromLatin1(lines.first().split(' ').value(1));
        QList<QByteArray> names;
        for (qsizetype i = 1; i < lines.size(); ++i)
            names << lines[i].left(lines[i].indexOf(':')).trimmed().toLower();
        paths << path;
        headerNames << names;
        buffers.remove(socket);
        if (path.startsWith(QLatin1String("/slow/")))
            held << qMakePair(QPointer<QTcpSocket>(socket), path.mid(5));
        else
            answer(socket, path);
    }
    void answer(QTcpSocket *socket, const QString &path)
    {
        const QString name = path.mid(1).section(QLatin1Char('.'), 0, 0);
        QByteArray status = "200 OK";
        QByteArray body = "plain text, not a picture";
        if (path.startsWith(QLatin1String("/moved?")))
            status = "302 Found\r\nLocation: " + path.mid(7).toLatin1();
        else if (path == QLatin1String("/wide.png"))
            body = encoded(QSize(2000, 1000), "PNG");
        else if (path == QLatin1String("/huge.bmp"))
            body = encoded(QSize(2600, 2200), "BMP"); // about 17 MB
        else if (path.endsWith(QLatin1String(".png")) && QColor(name).isValid())
            body = pngOf(QColor(name));
        else if (path.startsWith(QLatin1String("/private")))
            status = "401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"images\"";
        else if (!path.endsWith(QLatin1String(".txt")))
            status = "404 Not Found";
        socket->write("HTTP/1.1 " + status + "\r\nSet-Cookie: session=abc; Path=/\r\nConnection: close\r\n"
                      + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffers;
};

} // namespace

class TestImageLoader : public QObject
{
    Q_OBJECT

private slots:
    void loadsOnceThenServesFromMemoryAtOnce()
    {
        ImageServer server;
        QTemporaryDir cache;
        ImageLoader loader(cache.path());
        ImageView view;
        view.setShowActivityIndicatorView(true);

        loader.setImageWithURL(&view, server.url(QStringLiteral("/red.png")), filled(Qt::gray));
        QCOMPARE(colorOf(view.image()), QColor(Qt::gray));   // the placeholder, at once
        QVERIFY(view.isActivityIndicatorShown());
        QTRY_COMPARE(colorOf(view.image()), QColor(Qt::red));
        QVERIFY(!view.isActivityIndicatorShown());

        // Another view (a second row with the same photo) gets it from memory before returning.
        ImageView other;
        loader.setImageWithURL(&other, server.url(QStringLiteral("/red.png")), filled(Qt::gray));
        QCOMPARE(colorOf(other.image()), QColor(Qt::red));
        // A picture asked for later comes from the server as the next request.
        ImageView next;
        loader.setImageWithURL(&next, server.url(QStringLiteral("/blue.png")));
        QTRY_COMPARE(colorOf(next.image()), QColor(Qt::blue));
        QCOMPARE(server.paths, QStringList({QStringLiteral("/red.png"), QStringLiteral("/blue.png")}));
    }

    void diskCacheOutlivesTheLoader()
    {
        ImageServer server;
        QTemporaryDir cache;
        {
            ImageLoader loader(cache.path());
            ImageView view;
            loader.setImageWithURL(&view, server.url(QStringLiteral("/blue.png")));
            QTRY_COMPARE(colorOf(view.image()), QColor(Qt::blue));
        }
        ImageLoader later(cache.path());
        ImageView view;
        later.setImageWithURL(&view, server.url(QStringLiteral("/blue.png")), filled(Qt::gray));
        QTRY_COMPARE(colorOf(view.image()), QColor(Qt::blue)); // decoded from the disk, off the main thread
        // A picture asked for later comes from the server as the next request.
        ImageView next;
        later.setImageWithURL(&next, server.url(QStringLiteral("/green.png")));
        QTRY_VERIFY(!next.image().isNull());
        QCOMPARE(server.paths, QStringList({QStringLiteral("/blue.png"), QStringLiteral("/green.png")}));
    }

    // Bytes on disk that no longer decode (cut short) are fetched from the server once more, for
    // every view waiting, and the server's picture replaces them on disk; a server copy that is no
    // picture either leaves the placeholder, asked for once.
    void cachedBytesThatDoNotDecodeAreFetchedOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("picture");
        QTest::newRow("the server's copy is a picture") << "/red.png" << true;
        QTest::newRow("the server's copy is none either") << "/notes.txt" << false;
    }
    void cachedBytesThatDoNotDecodeAreFetchedOnce()
    {
        QFETCH(QString, path);
        QFETCH(bool, picture);
        ImageServer server;
        QTemporaryDir cache;
        const QUrl url = server.url(path);
        const QByteArray whole = pngOf(Qt::red);
        putOnDisk(cache.path(), url, whole.left(whole.size() / 2));
        ImageLoader loader(cache.path());
        ImageView first;
        first.setShowActivityIndicatorView(true);
        ImageView second;
        loader.setImageWithURL(&first, url, filled(Qt::gray));
        loader.setImageWithURL(&second, url, filled(Qt::gray));

        const QColor shown = picture ? QColor(Qt::red) : QColor(Qt::gray);
        QTRY_VERIFY(!first.isActivityIndicatorShown());
        QCOMPARE(colorOf(first.image()), shown);
        QCOMPARE(colorOf(second.image()), shown);
        // A picture asked for later comes from the server as the next request.
        ImageView next;
        loader.setImageWithURL(&next, server.url(QStringLiteral("/blue.png")));
        QTRY_COMPARE(colorOf(next.image()), QColor(Qt::blue));
        QCOMPARE(server.paths, QStringList({path, QStringLiteral("/blue.png")}));
        loader.clearMemory();
        QCOMPARE(colorOf(loader.cachedImage(url)), picture ? QColor(Qt::red) : QColor());
    }

    // A reused row: the late answer for its earlier URL must not replace what it shows now.
    void lateAnswerForReusedViewIsDropped_data()
    {
        QTest::addColumn<bool>("reusedWithURL");
        QTest::newRow("reused with another URL") << true;
        QTest::newRow("reused with a plain picture") << false;
    }
    void lateAnswerForReusedViewIsDropped()
    {
        QFETCH(bool, reusedWithURL);
        ImageServer server;
        QTemporaryDir cache;
        ImageLoader loader(cache.path());
        ImageView row;
        row.setShowActivityIndicatorView(true);
        ImageView stillWaiting;   // asked for the same slow picture and not reused

        loader.setImageWithURL(&row, server.url(QStringLiteral("/slow/red.png")), filled(Qt::gray));
        loader.setImageWithURL(&stillWaiting, server.url(QStringLiteral("/slow/red.png")));
        QTRY_COMPARE(server.held.size(), 1);   // one request serves both
        if (reusedWithURL) {
            loader.setImageWithURL(&row, server.url(QStringLiteral("/lime.png")), filled(Qt::gray));
            QTRY_COMPARE(colorOf(row.image()), QColor(Qt::green));
        } else {
            row.setImage(filled(Qt::yellow));
        }
        const QColor shown = colorOf(row.image());
        QVERIFY(!row.isActivityIndicatorShown());

        server.releaseSlow();
        QTRY_COMPARE(colorOf(stillWaiting.image()), QColor(Qt::red));
        QCOMPARE(colorOf(row.image()), shown);
        // Still cached for the next one who asks.
        QCOMPARE(colorOf(loader.cachedImage(server.url(QStringLiteral("/slow/red.png")))), QColor(Qt::red));
    }

    void refusedOrFailedLoadsKeepThePlaceholder_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("requested");
        QTest::newRow("file") << "file:///etc/hostname" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("qrc") << "qrc:/images/dummy_face.png" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/red.png" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not found") << "/missing.png" << true;
        QTest::newRow("not a picture") << "/notes.txt" << true;
    }
    void refusedOrFailedLoadsKeepThePlaceholder()
    {
        QFETCH(QString, url);
        QFETCH(bool, requested);
        ImageServer server;
        QTemporaryDir cache;
        ImageLoader loader(cache.path());
        ImageView view;
        view.setShowActivityIndicatorView(true);
        view.setImage(filled(Qt::blue));   // what an earlier row showed
        const QUrl target = url.startsWith(QLatin1Char('/')) ? server.url(url) : QUrl(url);

        loader.setImageWithURL(&view, target, filled(Qt::gray));
        QCOMPARE(colorOf(view.image()), QColor(Qt::gray));
        if (requested)
            QTRY_COMPARE(server.paths.size(), 1);
        QTRY_VERIFY(!view.isActivityIndicatorShown());
        // A picture asked for later comes from the server as the next request.
        ImageView next;
        loader.setImageWithURL(&next, server.url(QStringLiteral("/blue.png")));
        QTRY_COMPARE(colorOf(next.image()), QColor(Qt::blue));
        QCOMPARE(colorOf(view.image()), QColor(Qt::gray));
        QCOMPARE(server.paths.size(), requested ? 2 : 1);
    }

    void requestsCarryNoCredentials()
    {
        ImageServer server;
        QTemporaryDir cache;
        ImageLoader loader(cache.path());
        ImageView view;
        QUrl withUser = server.url(QStringLiteral("/private.png"));
        withUser.setUserName(QStringLiteral("someone"));
        withUser.setPassword(QStringLiteral("secret"));

        // Asked for a password, the loader gives up rather than answer with the URL's.
        loader.setImageWithURL(&view, withUser, filled(Qt::gray));
        QTRY_COMPARE(server.paths.size(), 1);
        // The next answer sets a cookie; the request after it must not send it back.
        loader.setImageWithURL(&view, server.url(QStringLiteral("/red.png")));
        QTRY_COMPARE(colorOf(view.image()), QColor(Qt::red));
        loader.setImageWithURL(&view, server.url(QStringLiteral("/blue.png")));
        QTRY_COMPARE(colorOf(view.image()), QColor(Qt::blue));

        QCOMPARE(server.paths,
                 (QStringList{QStringLiteral("/private.png"), QStringLiteral("/red.png"), QStringLiteral("/blue.png")}));
        for (const QList<QByteArray> &names : server.headerNames) {
            for (const char *credential : {"authentication", "authorization", "cookie", "proxy-authorization"})
                QVERIFY2(!names.contains(credential), credential);
        }
    }

    // Redirects are followed only to http and https URLs, never with a user name or password, and
    // the request that follows one carries no credentials either.
    void redirectsLeadOnlyToPlainImageURLs_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("another server") << "http://127.0.0.1:%1/red.png" << true;
        QTest::newRow("with a password") << "http://someone:secret@127.0.0.1:%1/red.png" << false;
        QTest::newRow("with a user name") << "http://someone@127.0.0.1:%1/red.png" << false;
        QTest::newRow("a file") << "file:///etc/hostname" << false;
    }
    void redirectsLeadOnlyToPlainImageURLs()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        ImageServer origin;
        ImageServer other;
        QTemporaryDir cache;
        ImageLoader loader(cache.path());
        ImageView view;
        const QString to = target.contains(QLatin1String("%1")) ? target.arg(other.url("/").port()) : target;
        loader.setImageWithURL(&view, origin.url(QStringLiteral("/moved?") + to), filled(Qt::gray));
        QTRY_COMPARE(origin.paths.size(), 1);
        if (followed) {
            QTRY_COMPARE(colorOf(view.image()), QColor(Qt::red));
            for (const char *credential : {"authentication", "authorization", "cookie"})
                QVERIFY2(!other.headerNames.value(0).contains(credential), credential);
        } else {
            // A picture asked for later, from the first server, comes after the refused redirect.
            ImageView next;
            loader.setImageWithURL(&next, origin.url(QStringLiteral("/blue.png")));
            QTRY_COMPARE(colorOf(next.image()), QColor(Qt::blue));
            QCOMPARE(colorOf(view.image()), QColor(Qt::gray));
            QCOMPARE(other.paths.size(), 0);
        }
    }

    // A body past the limit is not a picture, however valid it would be.
    void bodyPastTheLimitKeepsThePlaceholder()
    {
        ImageServer server;
        QTemporaryDir cache;
        ImageLoader loader(cache.path());
        ImageView view;
        view.setShowActivityIndicatorView(true);
        loader.setImageWithURL(&view, server.url(QStringLiteral("/huge.bmp")), filled(Qt::gray));
        QTRY_COMPARE(server.paths.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!view.isActivityIndicatorShown(), 20000);
        QCOMPARE(colorOf(view.image()), QColor(Qt::gray));
        QVERIFY(loader.cachedImage(server.url(QStringLiteral("/huge.bmp"))).isNull());
    }

    // A picture is kept only as large as its view shows it: covering the view in both directions.
    // A view that grows, and a larger view of the same picture, get a larger decode from the disk,
    // without a new request.
    void picturesAreDecodedForTheirViews()
    {
        ImageServer server;
        QTemporaryDir cache;
        ImageLoader loader(cache.path());
        const QUrl wide = server.url(QStringLiteral("/wide.png"));
        ImageView small;
        small.resize(80, 80);
        loader.setImageWithURL(&small, wide);
        QTRY_COMPARE(colorOf(small.image()), QColor(Qt::red));
        QCOMPARE(small.image().size(), QSize(160, 80));
        QCOMPARE(loader.cachedImage(wide, QSize(80, 80)).size(), QSize(160, 80));

        small.show(); // a hidden view hears of its new size only when shown
        small.resize(120, 200);
        QCOMPARE(small.image().size(), QSize(160, 80)); // the smaller decode shows meanwhile
        QTRY_COMPARE(small.image().size(), QSize(400, 200));

        ImageView larger;
        larger.resize(100, 300);
        loader.setImageWithURL(&larger, wide);
        QTRY_COMPARE(larger.image().size(), QSize(600, 300));
        QCOMPARE(server.paths.size(), 1);

        // Never enlarged past the picture itself.
        ImageView huge;
        huge.resize(3000, 3000);
        loader.setImageWithURL(&huge, wide);
        QTRY_COMPARE(huge.image().size(), QSize(2000, 1000));

        // A view that zooms is decoded for its largest zoom.
        QTemporaryDir otherCache;
        ImageLoader fresh(otherCache.path());
        ImageView zooming;
        zooming.resize(50, 50);
        zooming.setMaximumZoomScale(4);
        fresh.setImageWithURL(&zooming, wide);
        QTRY_COMPARE(zooming.image().size(), QSize(400, 200));
    }

    void viewFitsFillsAndClipsThePicture_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("expected");
        // A 20×10 picture, red on its left half, blue on its right, in a 20×20 view on white.
        QTest::newRow("fit leaves bands") << int(ImageView::ScaleAspectFit) << QPoint(10, 2) << QColor(Qt::white);
        QTest::newRow("fit shows the middle") << int(ImageView::ScaleAspectFit) << QPoint(2, 10) << QColor(Qt::red);
        QTest::newRow("fill covers the top") << int(ImageView::ScaleAspectFill) << QPoint(4, 1) << QColor(Qt::red);
        QTest::newRow("fill crops the sides") << int(ImageView::ScaleAspectFill) << QPoint(1, 10) << QColor(Qt::red);
        QTest::newRow("stretch covers all") << int(ImageView::ScaleToFill) << QPoint(18, 1) << QColor(Qt::blue);
        QTest::newRow("rounded corner is clipped") << int(ImageView::ScaleToFill) << QPoint(0, 0) << QColor(Qt::white);
    }
    void viewFitsFillsAndClipsThePicture()
    {
        QFETCH(int, mode);
        QFETCH(QPoint, probe);
        QFETCH(QColor, expected);
        QPixmap picture(20, 10);
        picture.fill(Qt::blue);
        QPainter(&picture).fillRect(0, 0, 10, 10, Qt::red);

        ImageView view;
        view.resize(20, 20);
        platform::setBackgroundColor(&view, Qt::white);
        if (QByteArray(QTest::currentDataTag()).contains("rounded")) {
            platform::layerOf(&view).cornerRadius = 8;
            platform::layerOf(&view).masksToBounds = true;
            platform::applyLayer(&view);
        }
        view.setContentMode(ImageView::ContentMode(mode));
        view.setImage(picture);
        const QImage shot = view.grab().toImage();
        QCOMPARE(shot.pixelColor(probe), expected);
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
