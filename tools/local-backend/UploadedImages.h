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
    static QString pathPrefix() { return QStringLiteral("uploads/"); }

    explicit UploadedImages(BackendDatabase &db) : m_db(db) {}

    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // Keeps a JPEG, PNG or GIF image of the customer and gives its path under the image base
    // ("uploads/<generated name>"); empty, with the reason in *error, for anything else, for an
    // image over kMaxBytes, or when it cannot be written.
    QString store(const QString &customerId, const QByteArray &bytes, QString *error);

private:
    BackendDatabase &m_db;
    QString m_folder;
};
