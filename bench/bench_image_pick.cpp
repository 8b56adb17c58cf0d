// Picking a 12-megapixel photo for a card: the picked file read (decoded scaled), cropped square
// under the crop screen's frame, and encoded for the upload, next to a bare full-size decode of the
// same file, the two by turns on one processor; and the peak memory the pick adds, next to one
// decoded full-size bitmap. The memory is measured in a process of its own (this binary in a mode
// of its own), on any processor, as before.
#include "ByTurns.h"
#include "OneProcessor.h"
#include "core/net/DataStoreClass.h"
#include "platform/ui/ImageCropView.h"
#include "platform/ui/PickedImage.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace {

constexpr QSize kPhotoSize(4000, 3000);
QString g_photoPath;

// Something like a photo: smooth gradients with fine noise, so the JPEG has real detail to decode.
void writePhoto(const QString &path)
{
    QImage photo(kPhotoSize, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int grain = int(noise.bounded(24));
            line[x] = qRgb((x * 255 / photo.width() + grain) & 0xff, (y * 255 / photo.height() + grain) & 0xff,
                           ((x + y) / 28 + grain) & 0xff);
        }
    }
    photo.save(path, "JPEG", 90);
}

// What an editor does with a picked file: the picture read, the crop screen's square, the upload.
qsizetype pickCropAndEncode(const QString &path)
{
    const QImage picked = platform::PickedImage::read(path);
    QImage cropped;
    {
        platform::ImageCropView crop(picked);
        cropped = crop.croppedImage();
    }
    const auto request = DataStoreClass::sharedInstance().SingleImageUpload_WithParameters(
        QJsonObject(), cropped, QStringLiteral("updatePersonalImage"), QStringLiteral("image"));
    return request.HTTPBody.size();
}

void bareDecode()
{
    const QImage image(g_photoPath);
    benchmark::DoNotOptimize(image.constBits());
}

void pick()
{
    benchmark::DoNotOptimize(pickCropAndEncode(g_photoPath));
}

long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// In the child: the peak resident memory the pick adds over what stood before it.
int runMemoryChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    pickCropAndEncode(path); // libraries and caches load once, as in a running application
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return 1;
    reset.close();
    const long before = statusKilobytes("VmRSS:");
    pickCropAndEncode(path);
    const long peak = statusKilobytes("VmHWM:");
    if (before < 0 || peak < 0)
        return 1;
    std::printf("%ld\n", peak - before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--memory-child") == 0)
        return runMemoryChild(argc, argv);

    // Before the application and its threads start, so that they run on it too.
    std::optional<benchprocessor::OneProcessor> processor(std::in_place);
    if (processor->processor() < 0)
        return 1;
    QApplication app(argc, argv);
    QTemporaryDir folder;
    g_photoPath = folder.filePath(QStringLiteral("photo.jpg"));
    writePhoto(g_photoPath);

    const byturns::Ratio ratio = byturns::measure(byturns::whole(&pick), byturns::whole(&bareDecode));
    if (ratio.pairs == 0)
        return 1;
    byturns::row("pick 4000x3000 JPEG, crop, encode vs decode", ratio, 1e6, "ms", "<= 3");
    processor.reset();

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-child"), g_photoPath});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return 1;
    const double addedMB = child.readAllStandardOutput().trimmed().toLong() / 1024.0;
    const double bitmapMB = kPhotoSize.width() * kPhotoSize.height() * 4 / (1024.0 * 1024.0);
    benchtable::row("peak memory added by a pick vs one full bitmap", addedMB, bitmapMB, "MB", "<= 2");
    return 0;
}
