#include "UploadedImages.h"

#include "BackendDatabase.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include <optional>

namespace {

struct ImageKind
{
    QByteArray magic;
    QString suffix;
    QString mimeType;
};

// Recognised by their first bytes only: the name and type a client claims mean nothing.
const ImageKind *kindOf(const QByteArray &bytes)
{
    static const ImageKind kinds[] = {
        {QByteArray("\xFF\xD8\xFF", 3), QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QByteArray("\x89PNG\r\n\x1A\n", 8), QStringLiteral("png"), QStringLiteral("image/png")},
        {QByteArray("GIF87a"), QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QByteArray("GIF89a"), QStringLiteral("gif"), QStringLiteral("image/gif")},
    };
    for (const ImageKind &kind : kinds) {
        if (bytes.startsWith(kind.magic))
            return &kind;
    }
    return nullptr;
}

struct Encoded
{
    QByteArray bytes;
    QString suffix;
    QString mimeType;
};

// Decodes the picture within the bounds (its size is read from its head first, so a huge one is
// never decoded) and encodes it afresh in its own format, a GIF as PNG (no GIF writer here).
std::optional<Encoded> reencode(const QByteArray &bytes, const ImageKind *kind, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid()) {
        *error = QStringLiteral("The image could not be read");
        return std::nullopt;
    }
    if ((size.width() > UploadedImages::kMaxSide || size.height() > UploadedImages::kMaxSide
            || qint64(size.width()) * size.height() > UploadedImages::kMaxPixels)) {
        *error = QStringLiteral("The image is larger than %1 × %1 pixels or %2 megapixels")
                     .arg(UploadedImages::kMaxSide)
                     .arg(UploadedImages::kMaxPixels / 1'000'000);
        return std::nullopt;
    }
    // The decoder's own allocation limit (see allocationLimitMegabytes) holds should the data
    // disagree with the head.
    const QImage image = reader.read();
    if (image.isNull() || image.width() > UploadedImages::kMaxSide || image.height() > UploadedImages::kMaxSide
        || qint64(image.width()) * image.height() > UploadedImages::kMaxPixels) {
        *error = QStringLiteral("The image could not be read");
        return std::nullopt;
    }
    const bool jpeg = kind->suffix == QLatin1String("jpg");
    Encoded encoded{QByteArray(), jpeg ? QStringLiteral("jpg") : QStringLiteral("png"),
                    jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png")};
    QBuffer out(&encoded.bytes);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, jpeg ? "JPEG" : "PNG", jpeg ? 90 : -1)) {
        *error = QStringLiteral("The image could not be saved");
        return std::nullopt;
    }
    return encoded;
}

} // namespace

QByteArray UploadedImages::contentTypeOf(const QByteArray &bytes)
{
    const ImageKind *kind = kindOf(bytes);
    return kind ? kind->mimeType.toLatin1() : QByteArray();
}

QString UploadedImages::store(const QString &customerId, const QByteArray &bytes, QString *error)
{
    const ImageKind *kind = kindOf(bytes);
    if (!kind) {
        *error = QStringLiteral("The file is not a JPEG, PNG or GIF image");
        return QString();
    }
    if (bytes.size() > kMaxBytes) {
        *error = QStringLiteral("The image is larger than %1 MB").arg(kMaxBytes / (1024 * 1024));
        return QString();
    }
    std::optional<Encoded> encoded = reencode(bytes, kind, error);
    if (!encoded)
        return QString();
    const QString fileName =
        QStringLiteral("%1.%2").arg(QUuid::createUuid().toString(QUuid::WithoutBraces), encoded->suffix);
    const QString filePath = QDir(m_folder).filePath(fileName);
    QSaveFile file(filePath);
    if (!QDir().mkpath(m_folder) || !file.open(QIODevice::WriteOnly)
        || file.write(encoded->bytes) != encoded->bytes.size() || !file.commit()) {
        *error = QStringLiteral("The image could not be saved");
        return QString();
    }
    if (!m_db.run(QStringLiteral("INSERT INTO uploaded_images (file_name, customer_id, mime_type, byte_count, created_on)"
                                 " VALUES (?, ?, ?, ?, ?)"),
                  {fileName, customerId, encoded->mimeType, qint64(encoded->bytes.size()),
                   QDateTime::currentMSecsSinceEpoch()})) {
        QFile::remove(filePath);
        *error = QStringLiteral("The image could not be saved");
        return QString();
    }
    return pathPrefix() + fileName;
}

void UploadedImages::remove(const QString &path)
{
    if (!path.startsWith(pathPrefix()))
        return;
    // Only a name this backend gave has a row; nothing else under the folder is touched.
    const QString fileName = path.mid(pathPrefix().size());
    auto row = m_db.run(QStringLiteral("SELECT 1 FROM uploaded_images WHERE file_name = ?"), {fileName});
    if (!row || !row->next())
        return;
    // The file first: on a full disk the row's delete may fail, and a row without its file takes
    // no room and serves nothing.
    QFile file(QDir(m_folder).filePath(fileName));
    if (file.exists() && !file.remove()) {
        qWarning("local backend: cannot remove the uploaded image %s: %s", qPrintable(file.fileName()),
                 qPrintable(file.errorString()));
        return;
    }
    m_db.run(QStringLiteral("DELETE FROM uploaded_images WHERE file_name = ?"), {fileName});
}
