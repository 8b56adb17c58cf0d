/*
 * Reads a picked file into an image, checking it in order: it must be a regular file within
 * kMaximumBytes, it must open, and QImageReader must recognise its content. Each failure gives a
 * null image and a message through fail. decodedSize picks a smaller size before decoding when the
 * reader reports the original size, and again afterwards for formats that reported none.
 */
#include "platform/ui/PickedImage.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace platform {

namespace {

// The message is written only when the caller passed a pointer; the null image is what callers
// test.
QImage fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return QImage();
}

} // namespace

// Example: 4000x3000 halves to 2000x1500. For 20000x100, an eighth is still 2500 wide, so the
// image is fitted to 2048x10. An empty size, which a reader reports when it cannot tell, comes
// back unchanged.
QSize PickedImage::decodedSize(const QSize &original)
{
    const int longest = qMax(original.width(), original.height());
    if (original.isEmpty() || longest <= kLongestSide)
        return original;
    for (int fraction : {2, 4, 8})
        if (longest / fraction <= kLongestSide)
            return QSize(qMax(1, original.width() / fraction), qMax(1, original.height() / fraction));
    return original.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage PickedImage::read(const QString &path, QString *error)
{
    const QString unreadable = QStringLiteral("This file cannot be read.");
    const QString notAPicture = QStringLiteral("This file is not a picture.");
    // A regular file only: a folder, a device or a pipe is never opened (a pipe could block).
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return fail(error, unreadable);
    if (info.size() > kMaximumBytes)
        return fail(error, QStringLiteral("This picture is too large."));
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, unreadable);

    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    // Orientation metadata in the file is applied while reading, so the image comes out upright.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return fail(error, notAPicture);
    const QSize original = reader.size();
    const QSize target = decodedSize(original);
    // A scaled size is set only when one is needed, so small pictures decode at their own size.
    if (target != original)
        reader.setScaledSize(target);
    QImage image;
    if (!reader.read(&image))
        return fail(error, notAPicture);
    // A format that announced no size decodes whole: bring it down now, before anyone keeps it.
    const QSize fitted = decodedSize(image.size());
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace platform
