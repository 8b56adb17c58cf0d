#pragma once
// A scene whose screen is not built yet: its name and a way back, so every road through the
// application still leads somewhere.
#include "platform/ui/ViewController.h"

class PlaceholderVC : public platform::ViewController
{
    Q_OBJECT
public:
    explicit PlaceholderVC(const QString &sceneName);
    QString sceneName() const { return m_sceneName; }

protected:
    void viewDidLoad() override;

private:
    QString m_sceneName;
};
