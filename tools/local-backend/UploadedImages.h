#pragma once
// Images that customers upload, kept as files under generated names in the data folder's
// "uploads" folder, with a row each in the backend's database. They are served under
// "/quorvantel/uploads/".
#include <QByteArray>
#include <QString>

class BackendDatabase;

class UploadedImages
{
public:
    static constexpr qsizetype kMaxBytes = 10 * 1024 * 1024;
    // Far above a phone camera's picture; a larger one is refused before it is decoded.
    static constexpr int kMaxSide = 8192;
    static constexpr qint64 kMaxPixels = 40'000'000;
    // The decoders' allocation limit that fits the bounds (four bytes a pixel): the program sets it
    // for its whole process; in-process tests keep Qt's own, which is above it.
    static constexpr int allocationLimitMegabytes() { return int(kMaxPixels * 4 / (1024 * 1024)) + 1; }
    static QString pathPrefix() { return QStringLiteral("uploads/"); }

    explicit UploadedImages(BackendDatabase &db) : m_db(db) {}

    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // Keeps a JPEG, PNG or GIF image of the customer and gives its path under the image base
    // ("uploads/<generated name>"); empty, with the reason in *error, for anything else, for an
    // image over kMaxBytes, kMaxSide or kMaxPixels, or when it cannot be written. What is kept is
    // the decoded picture encoded afresh (a GIF as PNG): nothing of the upload's own bytes.
    QString store(const QString &customerId, const QByteArray &bytes, QString *error);
    // Removes the upload at the path, its file and then its row, for a caller that knows nothing
    // names it any more; a path that names no upload (a demo picture, say) is left alone.
    void remove(const QString &path);

    // The type of a served image by its first bytes; empty when they are no JPEG, PNG or GIF.
    static QByteArray contentTypeOf(const QByteArray &bytes);

private:
    BackendDatabase &m_db;
    QString m_folder;
};
