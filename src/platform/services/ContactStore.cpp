#include "platform/services/ContactStore.h"

#include "platform/services/VCardWriter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace platform {

ContactStore::ContactStore() : m_folder(addressBookFolder()) {}

ContactStore::ContactStore(const QString &folder) : m_folder(folder) {}

QString ContactStore::addressBookFolder()
{
    const QString setting = qEnvironmentVariable("QUORVANTEL_ADDRESS_BOOK");
    if (!setting.isEmpty())
        return setting;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("contacts/default"));
}

ContactStore::AuthorizationStatus ContactStore::authorizationStatusForEntityType(EntityType)
{
    return ContactsAccess::shared().status();
}

void ContactStore::requestAccessForEntityType(EntityType, ContactsAccess::Completion completionHandler) const
{
    ContactsAccess::shared().requestAccess(std::move(completionHandler));
}

bool ContactStore::executeSaveRequest(const SaveRequest &request, QString *error) const
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!ContactsAccess::shared().allowsSaving())
        return fail(QStringLiteral("Access to contacts is not authorised"));
    for (const SaveRequest::Addition &addition : request.additions())
        if (!addition.containerIdentifier.isEmpty())
            return fail(QStringLiteral("No container with the identifier %1").arg(addition.containerIdentifier));
    const QDir folder(m_folder);
    if (!QDir().mkpath(m_folder))
        return fail(QStringLiteral("Cannot create the address book folder %1").arg(m_folder));

    QStringList written;
    for (const SaveRequest::Addition &addition : request.additions()) {
        // The file name is ours alone: never built from the contact's data.
        const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray card = VCardWriter::card(addition.contact, uid);
        QSaveFile file(folder.filePath(uid + QStringLiteral(".vcf")));
        // Unbuffered, so a short write (disk full) shows in write()'s count: a buffered flush at
        // commit() would drop the rest silently and keep a truncated card.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(card) != card.size() || !file.commit()) {
            const QString reason = QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString());
            // The request is all or nothing: take back the contacts it already wrote.
            for (const QString &path : std::as_const(written))
                QFile::remove(path);
            return fail(reason);
        }
        written << file.fileName();
    }
    return true;
}

} // namespace platform
