#pragma once
// A bare screen registered in place of a real one, so a suite can see that the road led to that
// scene without building (and fetching for) the screen itself.
#include "platform/ui/ViewController.h"

class StandInScreen : public platform::ViewController
{
    Q_OBJECT
public:
    explicit StandInScreen(const QString &sceneName) : m_sceneName(sceneName) {}
    QString sceneName() const { return m_sceneName; }

private:
    QString m_sceneName;
};
