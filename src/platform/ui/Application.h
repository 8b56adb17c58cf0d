#pragma once
// The shared application object: it owns the window, hands the run to the application delegate,
// and reports the life-cycle events to it.
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace platform {

class Application;
class Window;

enum InterfaceOrientationMask {
    OrientationMaskPortrait = 2,
    OrientationMaskLandscapeLeft = 16,
    OrientationMaskLandscapeRight = 8,
    OrientationMaskLandscape = 24,
};

class ApplicationDelegate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool didFinishLaunchingWithOptions(Application *application, const QVariantMap &options) = 0;
    virtual void applicationWillResignActive(Application *) {}
    virtual void applicationDidEnterBackground(Application *) {}
    virtual void applicationWillEnterForeground(Application *) {}
    virtual void applicationDidBecomeActive(Application *) {}
    virtual void applicationWillTerminate(Application *) {}
    virtual int supportedInterfaceOrientationsForWindow(Application *, Window *) { return OrientationMaskPortrait; }
    virtual bool openURL(Application *, const QUrl &, const QString &sourceApplication, const QVariant &annotation)
    {
        Q_UNUSED(sourceApplication) Q_UNUSED(annotation) return false;
    }
    // Remote notifications (see UserNotificationCenter).
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application *, const QByteArray &) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application *, const QString &) {}
    virtual void didRegisterUserNotificationSettings(Application *) {}
    virtual void didReceiveRemoteNotification(Application *, const QVariantMap &) {}
};

class Application : public QObject
{
    Q_OBJECT
public:
    static Application &shared();

    // Makes the window with the main storyboard's initial scene as root, hands the launch to the
    // delegate, and shows the window. The application owns the delegate from here on.
    bool launch(ApplicationDelegate *delegate, const QVariantMap &options = QVariantMap(), bool showWindow = true);
    // Ends the run in order, as a person quitting would: the run loop stops, and the program entry
    // terminates the application and returns the status.
    void exit(int status);
    // The end of the run: writes still on their way to the secure store land (bounded) and the user
    // defaults reach storage, then the delegate is told the application ends (it may end the
    // process at once from there), then the window and the delegate are released, and every
    // request still running is cancelled without its completion.
    void terminate();

    ApplicationDelegate *delegate() const { return m_delegate; }
    Window *window() const;

    // Hands a URL that opens the application to the delegate.
    bool openURL(const QUrl &url, const QString &sourceApplication = QString());
    // Asks the delegate for the orientations it supports now and turns the window to match.
    void updateSupportedOrientations();

    // The number on the application's icon.
    void setApplicationIconBadgeNumber(int number) { m_badge = number; }
    int applicationIconBadgeNumber() const { return m_badge; }

private:
    friend int applicationMain(int, char *[], const std::function<ApplicationDelegate *()> &);

    Application() = default;
    // What must outlast the run however it ends: writes on their way to the secure store land
    // and the user defaults reach storage. Once a run; false when this run has ended already.
    bool keepWhatMustOutlastTheRun();
    // The process ends from within the run (exit() called by Qt when the display goes away, say),
    // so terminate() never comes: keeps what must outlast the run, and nothing more, since the
    // event loop may not run again and the window may have lost its display.
    static void endAtProcessExit();

    bool m_ended = false;
    QPointer<ApplicationDelegate> m_delegate;
    QPointer<Window> m_window;
    int m_badge = 0;
};

// The program's hand-off to the platform (UIApplicationMain): runs the application with a
// delegate made by the factory until the last window closes; returns the exit status.
int applicationMain(int argc, char *argv[], const std::function<ApplicationDelegate *()> &delegateFactory);

} // namespace platform
