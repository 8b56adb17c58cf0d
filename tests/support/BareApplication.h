#pragma once
// The platform's application with a delegate that does nothing, for the suites of the platform's
// own screens: launch() as the program entry does it, terminate() as the end of the run, with
// the screens it released gone before the next test.
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QEvent>

namespace bareapp {

class EmptyDelegate : public platform::ApplicationDelegate
{
public:
    bool didFinishLaunchingWithOptions(platform::Application *, const QVariantMap &) override { return true; }
};

inline void launch(bool showWindow = false)
{
    platform::Application::shared().launch(new EmptyDelegate, {}, showWindow);
}

inline void terminate()
{
    platform::Application::shared().terminate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace bareapp
