#pragma once
// The application's own page of the settings: what it may access. Its "Contacts" switch changes
// the stored access to the address book; "Done" closes the page.
#include "platform/ui/ViewController.h"

class QCheckBox;

namespace platform {

class SettingsDialog : public ViewController
{
    Q_OBJECT
public:
    using ViewController::ViewController;

    QCheckBox *contactsSwitch() const { return m_contacts; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void refresh();
    QCheckBox *m_contacts = nullptr;
};

} // namespace platform
