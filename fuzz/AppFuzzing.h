#pragma once
// The running application for the fuzz targets that feed it what the backend pushes: launched
// once per process, offscreen, with its own settings folder and a signed-in user record, so that
// live-channel messages and notifications take the paths they take for a signed-in user.
#include "app/AppDelegate.h"
#include "core/store/StoreManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Window.h"
#include "support/AppHarness.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkProxy>

#include <cstdlib>

namespace fuzz {

inline AppDelegate *launchApplication()
{
    static int argc = 1;
    static char name[] = "quorvantel-fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto *app = new QApplication(argc, argv);
    Q_UNUSED(app)
    // Pictures named by the input must not reach the network: every transfer fails at once.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    harness::initTestEnvironment();
    AppDelegate *delegate = harness::launch();
    platform::UserDefaults::standard().setDictionary({{"customer_id", 4242}}, QStringLiteral("userDetails"));
    // The window and its screens stay up to the end: the fuzzer's own exit ends the process
    // without tearing them down (a failure never gets here: it ends the process at once).
    std::atexit([] { std::_Exit(0); });
    return delegate;
}

// Lets what the input started run, then drops what it left on screen, so that inputs do not pile up.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (QWidget *window = platform::Application::shared().window())
        qDeleteAll(window->findChildren<QLabel *>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly));
    platform::Toast::clearRecent();
    StoreManager::shared()->global_requests_list.clear();
}

} // namespace fuzz
