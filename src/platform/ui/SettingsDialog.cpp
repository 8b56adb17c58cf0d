/*
 * Builds a settings page with a Done button that dismisses it, the application name as title, and
 * a Contacts check box for the shared ContactsAccess status. Only a click by the user writes the
 * status. refresh reads the status at load and again before each appearance, so a change made
 * elsewhere shows when the page returns.
 */
#include "platform/ui/SettingsDialog.h"

#include "platform/services/ContactsAccess.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

void SettingsDialog::loadView()
{
    ViewController::loadView();
    QWidget *page = view();
    auto *layout = new QVBoxLayout(page);

    auto *done = new QPushButton(QStringLiteral("Done"), page);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setFlat(true);
    layout->addWidget(done, 0, Qt::AlignRight);
    // Dismisses the page that was presented, not a navigation pop.
    connect(done, &QPushButton::clicked, this, [this] { dismissViewControllerAnimated(true); });

    auto *title = new QLabel(QCoreApplication::applicationName(), page);
    // Plain text, so an application name is never read as rich text.
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    title->setFont(bold);
    layout->addWidget(title);

    // The section header uses the application name in upper case.
    auto *section = new QLabel(QStringLiteral("ALLOW %1 TO ACCESS").arg(QCoreApplication::applicationName().toUpper()), page);
    section->setTextFormat(Qt::PlainText);
    layout->addWidget(section);

    m_contacts = new QCheckBox(QStringLiteral("Contacts"), page);
    m_contacts->setObjectName(QStringLiteral("contactsSwitch"));
    layout->addWidget(m_contacts);
    // clicked, not toggled: only a person's change is stored, not refresh() setting the state.
    connect(m_contacts, &QCheckBox::clicked, this, [](bool on) {
        ContactsAccess::shared().setStatus(on ? ContactsAccess::Status::Authorized : ContactsAccess::Status::Denied);
    });
    layout->addStretch(1);
    // Sets the starting state before the page first appears.
    refresh();
}

void SettingsDialog::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Reads the status again on each appearance, since it may have changed while the page was
    // away.
    refresh();
}

void SettingsDialog::refresh()
{
    const ContactsAccess::Status status = ContactsAccess::shared().status();
    // Only Authorized checks the box; every other status leaves it unchecked.
    m_contacts->setChecked(status == ContactsAccess::Status::Authorized);
    // A restriction is not the user's to lift.
    m_contacts->setEnabled(status != ContactsAccess::Status::Restricted);
}

} // namespace platform
