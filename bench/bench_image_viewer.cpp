// Opening an 8,000 x 8,000 photograph (JPEG, and PNG, which cannot be decoded scaled) in a zoom viewer's image view: the longest stop of the main
// thread from the request until the picture shows (the bytes arrive from a local server; the
// decode for the largest zoom is the work), next to the bound of 250 ms the window may stop for.
#include "BenchTable.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>

namespace {

QByteArray photograph(int side, const char *format)
{
    QImage photo(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgb((x * 255 / side) & 0xff, (y * 255 / side) & 0xff, ((x ^ y) >> 5) & 0xff);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, format, 80);
    return bytes;
}

// The longest time the run loop does not turn between the request and the picture shown.
double openingStopMs(const QByteArray &bytes, const QString &cacheFolder)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &bytes] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/any\r\nContent-Length: "
                              + QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n" + bytes);
                socket->disconnectFromHost();
            });
        }
    });
    platform::ImageLoader loader(cacheFolder);
    platform::ImageView view;
    view.resize(375, 627);
    view.setMaximumZoomScale(4);
    view.show();
    bool done = false;
    QObject::connect(&view, &platform::ImageView::loadFinished, [&] { done = true; });
    QElapsedTimer clock;
    clock.start();
    loader.setImageWithURL(&view, QUrl(QStringLiteral("http://127.0.0.1:%1/photo.jpg").arg(server.serverPort())));
    double longest = clock.nsecsElapsed() / 1e6;
    QElapsedTimer deadline;
    deadline.start();
    while (!done && deadline.elapsed() < 60000) {
        clock.restart();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
    }
    return view.image().isNull() ? 0.0 : longest;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir caches;
    int run = 0;
    for (const char *format : {"JPEG", "PNG"}) {
        const QByteArray bytes = photograph(8000, format);
        double longest = 0;
        for (int time = 0; time < 3; ++time)
            longest = std::max(longest, openingStopMs(bytes, caches.filePath(QString::number(++run))));
        if (longest == 0)
            return 1;
        benchtable::row(qPrintable(QStringLiteral("zoom viewer: open an 8000x8000 %1").arg(QLatin1String(format))),
                        longest, 250.0, "ms", "<= 1");
    }
    return 0;
}
