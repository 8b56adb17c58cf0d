#include "app/AppDelegate.h"

#include "core/location/QmMapLocations.h"
#include "core/net/ImageURL.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/SceneNavigation.h"
#include "platform/foundation/DebugLog.h"
#include "platform/ui/DesktopKeys.h"
#include "platform/foundation/Dispatch.h"
#include "platform/services/FacebookLoginKit.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/storage/PersistentContainer.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QMetaObject>
#include <QTimer>
#include <cstdlib>

using namespace platform;

namespace {
constexpr double kMenuAnimationSeconds = 0.5;
const QStringList kSecureKeys = {QStringLiteral("auth_key"), QStringLiteral("refresh_token")};
// The tag of the end of a stored session that came back without its tokens.
const QString kStoredSessionTag = QStringLiteral("StoredSession");

// A persistent store that cannot be opened or saved ends the process at once. The session is kept
// first: the tokens on their way to the secure store and the user defaults still land. No static
// destructor runs, so nothing half torn down is touched on the way out.
[[noreturn]] void endAfterUnresolvedError(const QString &error, const QString &storeFile)
{
    // Shown whatever the log's setting: the window never opens, so this line is all a person sees.
    qCritical("Unresolved error %s, %s", qPrintable(error), qPrintable(storeFile));
    SecureStore::shared().waitForPendingWrites();
    UserDefaults::standard().synchronize();
    std::_Exit(EXIT_FAILURE);
}
} // namespace

AppDelegate::AppDelegate()
{
    // The store, below the delegate, copies the running delegate and its device id when first made.
    StoreManager::setDelegateLookup([] {
        AppDelegate *running = AppDelegate::shared();
        return std::pair<AppDelegate *, QString>(running, running ? running->DEVIDE_ID : QString());
    });
}

AppDelegate::~AppDelegate()
{
    NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("GeoUpdateLocation"));
}

AppDelegate *AppDelegate::shared()
{
    return qobject_cast<AppDelegate *>(Application::shared().delegate());
}

Window *AppDelegate::window() const
{
    return Application::shared().window();
}

bool AppDelegate::didFinishLaunchingWithOptions(Application *application, const QVariantMap &options)
{
    // A stored session's tokens come from the keyring on the secure store's own thread, asked once
    // the launch hands over to the event loop, while the first frame is painted; they are taken
    // into the session when they arrive, and requests made before then wait for them (see
    // UpdateUserDetailsOnLogin).
    if (UserDefaults::standard().hasObjectForKey(QStringLiteral("userDetails")))
        SecureStore::shared().beginLoad(kSecureKeys);

    // 1. The incoming-request overlay, ready to be laid over the window when a request arrives.
    req_pop_vc = instantiateScene<RequestsReceiveVC>();
    if (req_pop_vc) {
        req_pop_vc->setParent(this);
        setTag(req_pop_vc->view(), kRequestOverlayTag);
        req_pop_vc->view()->setGeometry(window()->rect());
    }

    // 2–5.
    DEVIDE_ID = QStringLiteral("1234567890");
    str_verify_or_not = QStringLiteral("0");
    dict_Notification.clear();
    local_notifications = false;
    KeyboardManager::shared().setEnable(true);
    KeyboardManager::shared().setEnableAutoToolbar(true);
    str_user_id = QString();
    str_latitude = QStringLiteral("");
    str_longitude = QStringLiteral("");
    str_to_customer_id = QStringLiteral("");
    str_card_type = QStringLiteral("");

    // 6.
    FacebookLoginKit::shared().didFinishLaunchingWithOptions(application, options);

    // 7. The store's first use copies the device id.
    StoreManager *store = StoreManager::shared();
    store->global_auth_key = QStringLiteral("");
    store->global_refresh_token = QStringLiteral("");
    store->str_user_id = QStringLiteral("");
    store->global_personal_image = QStringLiteral("");
    store->global_business_image = QStringLiteral("");

    // 8. A stored user record means a user is signed in: restore the session.
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.hasObjectForKey(QStringLiteral("userDetails"))) {
        const QJsonObject record = defaults.dictionaryForKey(QStringLiteral("userDetails"));
        DebugLog::log([&record] { return QStringLiteral("User Profile : %1").arg(DebugLog::describe(record)); });
        // The home screen is built and shown without the tokens: it reads none of them to show.
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("GeoUpdateLocation"),
                                                        [this](const Notification &) { locationNotification(); });
        ViewController *home = instantiateScene<HomeVC>();
        auto *navigation = new NavigationController(home);
        navigation->setNavigationBarHidden(true);
        navigation->view();
        UpdateUserDetailsOnLogin(record);
        // A record whose tokens did not come back (a keyring that could not keep them, or that is
        // gone) is a session that cannot run: it ends as an expired one does, before any request.
        store->whenTokensLoaded(this, [this] {
            QTimer::singleShot(0, this, [] {
                if (UserDefaults::standard().hasObjectForKey(QStringLiteral("userDetails"))
                    && !StoreManager::shared()->hasSessionTokens())
                    NotificationCenter::defaultCenter().postNotification(TokenNotifications::TokenExpired,
                                                                         kStoredSessionTag);
            });
        });
        // Push registration and the position updates wait for the first frame: the home screen
        // needs neither to show.
        window()->afterFirstFrame(this, [this] {
            registerForRemoteNotificationsMethod();
            UserNotificationCenter::current().requestAuthorizationWithOptions(
                UserNotificationCenter::Badge | UserNotificationCenter::Sound | UserNotificationCenter::Alert,
                [](bool, const QString &error) {
                    if (error.isEmpty())
                        DebugLog::log(QStringLiteral("request succeeded!"));
                });
            QmMapLocations::sharedInstance()->LocationGettingPermission();
        });
        window()->setRootViewController(navigation);
    }

    // 9.
    sliderHide = true;
    return true;
}

void AppDelegate::UpdateUserDetailsOnLogin(const QJsonObject &record)
{
    StoreManager *store = StoreManager::shared();
    UserDefaults &defaults = UserDefaults::standard();

    // A photo path from the record wins; else the full URL kept from the last card fetch.
    const auto photoURL = [&](const QString &recordKey, const QString &defaultsKey) {
        const QJsonValue value = record.value(recordKey);
        if (value.isString() && !value.toString().isEmpty())
            return imageURLFromBackendValue(value.toString());
        const QString kept = defaults.stringForKey(defaultsKey);
        return kept.isEmpty() ? QStringLiteral("") : kept;
    };
    store->global_personal_image = photoURL(QStringLiteral("personal_image"), QStringLiteral("UserPersonalImage"));
    store->global_business_image = photoURL(QStringLiteral("business_image"), QStringLiteral("UserBusinessImage"));

    str_user_id = describe(record.value(QLatin1String("customer_id")));
    store->str_user_id = str_user_id;

    store->restoreTokensFromSecureStore();

    store->setPassword_Yes_No = integerValue(record.value(QLatin1String("is_password_set"))) != 0;
}

void AppDelegate::applicationWillTerminate(Application *)
{
    // Tokens the secure store could not keep end with this run; the user record goes with them, or
    // the next start would look signed in with nothing to sign its requests.
    UserDefaults &defaults = UserDefaults::standard();
    if (!SecureStore::shared().isPersistent() && defaults.hasObjectForKey(QStringLiteral("userDetails"))) {
        defaults.removeObjectForKey(QStringLiteral("userDetails"));
        defaults.synchronize();
    }
    saveContext();
}

int AppDelegate::supportedInterfaceOrientationsForWindow(Application *, Window *)
{
    return RotateScreen ? OrientationMaskLandscape : OrientationMaskPortrait;
}

bool AppDelegate::openURL(Application *application, const QUrl &url, const QString &sourceApplication,
                          const QVariant &annotation)
{
    return FacebookLoginKit::shared().openURL(application, url, sourceApplication, annotation);
}

PersistentContainer *AppDelegate::persistentContainer()
{
    QMutexLocker locker(&m_containerLock);
    if (!m_persistentContainer) {
        m_persistentContainer = std::make_unique<PersistentContainer>(QStringLiteral("Quorvantel"));
        m_persistentContainer->loadPersistentStores([](const QString &storeFile, const QString &error) {
            if (!error.isEmpty())
                endAfterUnresolvedError(error, storeFile);
        });
    }
    return m_persistentContainer.get();
}

void AppDelegate::saveContext()
{
    ManagedObjectContext &context = persistentContainer()->viewContext();
    QString error;
    if (context.hasChanges() && !context.save(&error))
        endAfterUnresolvedError(error, persistentContainer()->storeFile());
}

void AppDelegate::locationNotification()
{
    const QGeoCoordinate coordinate = QmMapLocations::sharedInstance()->locationCoordinate2D;
    str_latitude = QString::asprintf("%f", coordinate.latitude());
    str_longitude = QString::asprintf("%f", coordinate.longitude());
}

void AppDelegate::menuButton()
{
    QWidget *menu = viewWithTag(window(), kSliderMenuTag);
    if (menu) {
        window()->bringSubviewToFront(menu);
        // Escape and the mouse's back button close the open menu, as the menu button does.
        setCloseAction(menu, [this] {
            if (!sliderHide)
                menuButton();
        });
    }
    const QRect screen = Window::mainScreenBounds();
    if (sliderHide) {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("UpdateSetPasswordNotify"));
        sliderHide = false;
        if (menu)
            animateFrame(menu, QRect(0, 0, screen.width(), screen.height()), kMenuAnimationSeconds);
    } else {
        sliderHide = true;
        if (menu)
            animateFrame(menu, QRect(-screen.width(), 0, screen.width(), screen.height()), kMenuAnimationSeconds);
    }
}
