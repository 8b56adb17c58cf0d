#pragma once
// The device's address book: one vCard 4.0 file per contact in a folder (the "vdir" layout that
// desktop contact tools read). The folder is a setting: QUORVANTEL_ADDRESS_BOOK, by default
// "contacts/default" under the user's data folder.
//
// Status and access requests belong to the main thread; a save touches no interface and may run on
// any thread, typically in the completion of requestAccessForEntityType().
#include "platform/services/ContactsAccess.h"
#include "platform/services/SaveRequest.h"

#include <QString>

namespace platform {

class ContactStore
{
public:
    using AuthorizationStatus = ContactsAccess::Status;
    enum class EntityType { Contacts };

    ContactStore();
    explicit ContactStore(const QString &folder);

    static AuthorizationStatus authorizationStatusForEntityType(EntityType entityType);
    // Asks once (see ContactsAccess); the completion runs on a worker thread.
    void requestAccessForEntityType(EntityType entityType, ContactsAccess::Completion completionHandler) const;

    // Writes every added contact as a new file named by a generated UUID, atomically. Refused
    // without access. On failure no file of the request is left and error says why.
    bool executeSaveRequest(const SaveRequest &request, QString *error = nullptr) const;

    QString folder() const { return m_folder; }
    static QString addressBookFolder();

private:
    QString m_folder;
};

} // namespace platform
