#include "connections/UpdateContactNumberToDevice.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/services/ContactStore.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Foundation.h"
#include "platform/services/SaveRequest.h"
#include "platform/services/SystemSettings.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

using namespace platform;

namespace {

// A value's text; a number (a backend may send a phone as one) as its digits, never in exponent form.
QString textOf(const QJsonObject &person, const char *key)
{
    const QJsonValue value = person.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number == std::floor(number) && std::abs(number) < 9.0e15 ? QString::number(qint64(number))
                                                                          : describe(value);
    }
    return QString();
}

// Several saves may meet refused access at once (an accept and a returned card): one sheet is
// enough, and the next one may show once it is gone.
QPointer<AlertController> &sheetOnScreen()
{
    static QPointer<AlertController> sheet;
    return sheet;
}

void showAccessSheet(ViewController *presenter)
{
    if (!presenter || (sheetOnScreen() && AlertController::visibleAlerts().contains(sheetOnScreen().data())))
        return;
    auto *sheet = new AlertController(QStringLiteral("Access to contacts."),
                                      QStringLiteral("This app requires access to contacts because ..."),
                                      AlertController::Style::ActionSheet);
    sheet->addAction(QStringLiteral("Go to Settings"), AlertController::ActionStyle::Default, [] { openSettings(); });
    sheet->addAction(QStringLiteral("Cancel"), AlertController::ActionStyle::Cancel);
    sheetOnScreen() = sheet;
    presenter->presentViewController(sheet, true);
}

// On the main thread: the person the user accepted is not in the address book, and the user has to
// know. The window shows it, whichever screen (or none) asked for the save.
void reportNotSaved(const QString &name)
{
    Window *window = Application::shared().window();
    if (!window)
        return;
    const QString who = name.isEmpty() ? QStringLiteral("A contact") : name;
    Toast::show(window, QStringLiteral("%1 could not be saved to your contacts.").arg(who), 0.1, 4.0);
}

} // namespace

MutableContact contactForPerson(const QJsonObject &person)
{
    const QString fullName = textOf(person, "full_name");
    const QString professionalName = textOf(person, "professional_name");
    const QString email = textOf(person, "email");
    const QString businessEmail = textOf(person, "business_email");
    const QString mobile = textOf(person, "mobile");
    const QString businessMobile = textOf(person, "business_mobile");

    QString givenName = fullName;
    QStringList emails;
    QStringList phones;
    switch (integerValue(person.value(QLatin1String("connection_type")))) {
    case 2:
        givenName = professionalName.isEmpty() ? fullName : professionalName;
        emails = {businessEmail};
        phones = {businessMobile};
        break;
    case 1:
        emails = {email};
        phones = {mobile};
        break;
    default:
        emails = {businessEmail, email};
        phones = {businessMobile, mobile};
        break;
    }

    MutableContact contact;
    contact.setGivenName(givenName);
    QList<LabeledValue<QString>> emailAddresses;
    for (const QString &address : std::as_const(emails))
        if (!address.isEmpty())
            emailAddresses.append(LabeledValue<QString>(QString(), address));
    contact.setEmailAddresses(emailAddresses);
    QList<LabeledValue<PhoneNumber>> phoneNumbers;
    for (const QString &number : std::as_const(phones))
        if (!number.isEmpty())
            phoneNumbers.append(
                LabeledValue<PhoneNumber>::labeledValueWithLabel(LabelHome, PhoneNumber::phoneNumberWithStringValue(number)));
    contact.setPhoneNumbers(phoneNumbers);
    return contact;
}

void UpdateContactNumberToDevice(const QJsonObject &person, ViewController *presenter)
{
    UpdateContactNumberToDevice(QList<QJsonObject>{person}, presenter);
}

void UpdateContactNumberToDevice(QList<QJsonObject> people, ViewController *presenter)
{
    if (people.isEmpty())
        return;
    const ContactStore::AuthorizationStatus status =
        ContactStore::authorizationStatusForEntityType(ContactStore::EntityType::Contacts);
    if (status == ContactStore::AuthorizationStatus::Restricted || status == ContactStore::AuthorizationStatus::Denied) {
        showAccessSheet(presenter);
        return;
    }
    const ContactStore store;
    // The answer comes on a worker thread: build and save there, touching no interface. Each
    // person is a save of its own, as a single accept makes it.
    auto save = [people = std::move(people), store](bool granted, const QString &) {
        if (!granted)
            return;
        for (const QJsonObject &person : people) {
            SaveRequest request;
            const MutableContact contact = contactForPerson(person);
            request.addContact(contact);
            QString error;
            if (store.executeSaveRequest(request, &error)) {
                DebugLog::log(QStringLiteral("Contact Saved"));
                continue;
            }
            DebugLog::log(QStringLiteral("error = %1").arg(error));
            const QString name = contact.givenName();
            QMetaObject::invokeMethod(QCoreApplication::instance(), [name] { reportNotSaved(name); }, Qt::QueuedConnection);
        }
    };
    store.requestAccessForEntityType(ContactStore::EntityType::Contacts, std::move(save));
}
