#pragma once
// The application delegate: start-up, the session restore, the window's shared pieces (the
// incoming-request overlay, the side-menu toggle), the own position as text and the hand-over
// flags that screens share.
#include "platform/Application.h"

#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <memory>

namespace platform {
class PersistentContainer;
class ViewController;
class Window;
} // namespace platform

class AppDelegate : public platform::ApplicationDelegate
{
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // The running application's delegate, as screens reach it through the platform.
    static AppDelegate *shared();

    bool didFinishLaunchingWithOptions(platform::Application *application, const QVariantMap &options) override;
    void UpdateUserDetailsOnLogin(const QJsonObject &record);
    void applicationWillResignActive(platform::Application *) override {}
    void applicationDidEnterBackground(platform::Application *) override {}
    void applicationWillEnterForeground(platform::Application *) override {}
    void applicationDidBecomeActive(platform::Application *) override {}
    void applicationWillTerminate(platform::Application *application) override;
    int supportedInterfaceOrientationsForWindow(platform::Application *application, platform::Window *window) override;
    bool openURL(platform::Application *application, const QUrl &url, const QString &sourceApplication,
                 const QVariant &annotation) override;

    platform::PersistentContainer *persistentContainer();
    void saveContext();
    void locationNotification();
    void menuButton();
    void registerForRemoteNotificationsMethod();

    platform::Window *window() const;

    // Properties.
    QPointer<platform::ViewController> req_pop_vc;
    bool sliderHide = true;
    bool isSocketConnected = false;
    bool SameScreenNotification = false;
    bool RotateScreen = false;
    QString DEVIDE_ID = QStringLiteral("1234567890");
    QString str_latitude = QStringLiteral("");
    QString str_longitude = QStringLiteral("");
    QString str_to_customer_id = QStringLiteral("");
    QString str_card_type = QStringLiteral("");
    QString str_verify_or_not = QStringLiteral("0");
    QString str_user_id;

private:
    // Instance fields without accessors.
    bool local_notifications = false;
    QVariantMap dict_Notification;

    QMutex m_containerLock;
    std::unique_ptr<platform::PersistentContainer> m_persistentContainer;
};
