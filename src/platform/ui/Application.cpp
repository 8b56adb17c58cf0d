#include "platform/ui/Application.h"

#include "platform/net/URLSession.h"
#include "platform/storage/SecureStore.h"
#include "platform/ui/Storyboard.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <utility>

namespace platform {

Application &Application::shared()
{
    // Never destroyed, as none of the shared objects of the platform and the application are: the
    // process may end from inside the run (Qt calls exit() when the display goes away), and then
    // objects of static lifetime go in the reverse order of their making, while those made later
    // could still reach them (the delegate's teardown, the centres, a worker thread).
    static Application *const application = new Application;
    return *application;
}

Window *Application::window() const
{
    return m_window;
}

bool Application::launch(ApplicationDelegate *delegate, const QVariantMap &options, bool showWindow)
{
    m_ended = false;
    m_delegate = delegate;
    delegate->setParent(this);
    m_window = new Window;
    m_window->holdRootViewUntilVisible();
    if (ViewController *initial = Storyboard::named(QStringLiteral("Main")).instantiateInitialViewController())
        m_window->setRootViewController(initial);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (!m_delegate)
            return;
        if (state == Qt::ApplicationActive)
            m_delegate->applicationDidBecomeActive(this);
        else
            m_delegate->applicationWillResignActive(this);
    });

    const bool answer = delegate->didFinishLaunchingWithOptions(this, options);
    updateSupportedOrientations();
    m_window->makeKeyAndVisible(showWindow);
    return answer;
}

void Application::exit(int status)
{
    QCoreApplication::exit(status);
}

bool Application::keepWhatMustOutlastTheRun()
{
    if (std::exchange(m_ended, true))
        return false;
    SecureStore::shared().waitForPendingWrites();
    UserDefaults::standard().synchronize();
    return true;
}

void Application::terminate()
{
    // What the user did last (a sign-in's tokens above all) must outlast the process, whatever the
    // delegate's last words do.
    keepWhatMustOutlastTheRun();
    if (m_delegate)
        m_delegate->applicationWillTerminate(this);
    disconnect(qApp, nullptr, this, nullptr);
    delete m_window.data();
    delete m_delegate.data();
    // Nothing is left to hear an answer: requests still on their way end here, with whatever
    // the screens and the delegate started on their way out.
    URLSession::invalidateAndCancelAllSessions();
}

void Application::endAtProcessExit()
{
    Application &application = shared();
    if (application.keepWhatMustOutlastTheRun())
        SecureStore::shared().close();
}

bool Application::openURL(const QUrl &url, const QString &sourceApplication)
{
    return m_delegate && m_delegate->openURL(this, url, sourceApplication, QVariant());
}

void Application::updateSupportedOrientations()
{
    if (!m_delegate || !m_window)
        return;
    const int mask = m_delegate->supportedInterfaceOrientationsForWindow(this, m_window);
    m_window->setLandscape(!(mask & OrientationMaskPortrait));
}

int applicationMain(int argc, char *argv[], const std::function<ApplicationDelegate *()> &delegateFactory)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvantel"));
    QApplication::setApplicationName(QStringLiteral("Quorvantel"));
    Application &application = Application::shared();
    application.launch(delegateFactory());
    std::atexit(&Application::endAtProcessExit);
    const int status = app.exec();
    application.terminate();
    return status;
}

} // namespace platform
