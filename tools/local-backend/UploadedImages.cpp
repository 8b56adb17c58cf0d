#include "UploadedImages.h"

#include "BackendDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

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

} // namespace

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
    const QString fileName =
        QStringLiteral("%1.%2").arg(QUuid::createUuid().toString(QUuid::WithoutBraces), kind->suffix);
    const QString filePath = QDir(m_folder).filePath(fileName);
    QSaveFile file(filePath);
    if (!QDir().mkpath(m_folder) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        *error = QStringLiteral("The image could not be saved");
        return QString();
    }
    if (!m_db.run(QStringLiteral("INSERT INTO uploaded_images (file_name, customer_id, mime_type, byte_count, created_on)"
                                 " VALUES (?, ?, ?, ?, ?)"),
                  {fileName, customerId, kind->mimeType, qint64(bytes.size()), QDateTime::currentMSecsSinceEpoch()})) {
        QFile::remove(filePath);
        *error = QStringLiteral("The image could not be saved");
        return QString();
    }
    return pathPrefix() + fileName;
}
