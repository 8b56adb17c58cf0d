#pragma once
// A batch of changes for the contact store: here, contacts to add. An empty container identifier
// means the default container, the one address book there is.
#include "platform/services/Contact.h"

#include <QList>
#include <QString>

namespace platform {

class SaveRequest
{
public:
    struct Addition
    {
        MutableContact contact;
        QString containerIdentifier;
    };

    void addContact(const MutableContact &contact, const QString &containerIdentifier = QString())
    {
        m_additions.append({contact, containerIdentifier});
    }
    const QList<Addition> &additions() const { return m_additions; }

private:
    QList<Addition> m_additions;
};

} // namespace platform
