#pragma once
// Saving the person of an accepted request as a new contact in the address book. Both request
// screens carry it; the screen that calls presents the access sheet.
#include "platform/services/Contact.h"

#include <QJsonObject>
#include <QList>

namespace platform {
class ViewController;
}

// Asks for access when it is not yet known and saves off the main thread; with access refused or
// restricted, the presenter shows a sheet that leads to the settings. A save that fails is shown
// to the user with the contact's name.
void UpdateContactNumberToDevice(const QJsonObject &person, platform::ViewController *presenter);
// The same for each person of a bulk accept, in order: one access check and one worker for all
// of them, so that accepting many people costs the window next to nothing.
void UpdateContactNumberToDevice(QList<QJsonObject> people, platform::ViewController *presenter);

// The contact a person dictionary makes: name, e-mail addresses and phone numbers by the card type
// in "connection_type" (1 friendly, 2 business, anything else both).
platform::MutableContact contactForPerson(const QJsonObject &person);
