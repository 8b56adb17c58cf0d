#pragma once
// What the local backend keeps of uploaded pictures, each as the path a card names it by
// ("uploads/<name>"): the files in its uploads folder, the rows of its database, and the ones an
// account names.
#include "BackendDatabase.h"
#include "LocalBackend.h"
#include "UploadedImages.h"

#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace uploadedpictures {

inline QSet<QString> files(LocalBackend &backend)
{
    QSet<QString> paths;
    for (const QString &name : QDir(backend.state().uploads().folder()).entryList(QDir::Files))
        paths.insert(UploadedImages::pathPrefix() + name);
    return paths;
}

// Read on a connection of its own, as another program would read them.
inline QSet<QString> rows(LocalBackend &backend)
{
    QSet<QString> paths;
    const QString connection = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(backend.state().folder()).filePath(BackendDatabase::fileName()));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT file_name FROM uploaded_images"))) {
            while (query.next())
                paths.insert(UploadedImages::pathPrefix() + query.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return paths;
}

// The uploads the account names: its photo, business photo, status image and card image.
inline QSet<QString> namedBy(const Account &account)
{
    QSet<QString> paths;
    for (const QJsonValue &value :
         {account.record.value(QStringLiteral("personal_image")), account.record.value(QStringLiteral("business_image")),
          account.personalCard.value(QStringLiteral("friendly_card")),
          account.businessCard.value(QStringLiteral("business_card"))}) {
        if (value.toString().startsWith(UploadedImages::pathPrefix()))
            paths.insert(value.toString());
    }
    return paths;
}

} // namespace uploadedpictures
