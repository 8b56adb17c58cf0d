#pragma once
// What the account suites share: the app launched against the local backend, and the way a person
// gets from the landing screen to the sign-in screen.
#include "account/LoginVC.h"
#include "platform/ui/NavigationController.h"
#include "support/AppHarness.h"
#include "support/Waiting.h"

#include <QPushButton>
#include <QTest>

namespace accounttest {

inline platform::NavigationController *navigation()
{
    return harness::rootNavigation();
}

template <typename Widget = QPushButton>
Widget *child(platform::ViewController *screen, const QString &name)
{
    auto *widget = screen->view()->findChild<Widget *>(name);
    if (!widget)
        qWarning("no widget %s", qPrintable(name));
    return widget;
}

inline LoginVC *openLogin()
{
    platform::NavigationController *nav = navigation();
    if (!nav)
        return nullptr;
    QTest::mouseClick(child(nav->topViewController(), QStringLiteral("btn_login")), Qt::LeftButton);
    return harness::waitForTop<LoginVC>();
}

} // namespace accounttest
