#pragma once
// The landing screen: loads the country list the phone-number fields need, and leads to sign-in.
#include "core/ui/Scenes.h"
#include "platform/ui/ViewController.h"

class ViewController : public platform::ViewController
{
    Q_OBJECT
public:
    void CountryList_HTTPConnaction();
    void LoginClick();

protected:
    void viewDidLoad() override;
};

// Declared here rather than with the other scenes: see core/ui/Scenes.h.
QV_SCENE(ViewController)
