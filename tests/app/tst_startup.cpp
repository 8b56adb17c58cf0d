// Start-up as the platform runs it: signed out, signed in (restored from the user defaults and the
// real secure store), the session surviving a restart, and the delegate's shared pieces.
#include "app/AppDelegate.h"
#include "core/location/QmMapLocations.h"
#include "core/net/BackendSettings.h"
#include "core/store/StoreManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/storage/PersistentContainer.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/AppHarness.h"
#include "support/Waiting.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

namespace {

// Builds the stored user-details record from fixed defaults. Each key in overrides replaces the
// default of the same name or adds a new one, so a test spells out only the fields it checks.
// Default values are strings; an override may bring in another JSON type, as the row that gives
// is_password_set the number 1 does.
QJsonObject userRecord(const QJsonObject &overrides = {})
{
    QJsonObject record{{"customer_id", "42"},        {"user_id", "42"},          {"personal_image", ""},
                       {"business_image", ""},       {"default_profile", "3"},   {"is_password_set", "1"},
                       {"full_name", "Ada Lovelace"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// Stores a signed-in session as the sign-in screen leaves it.
void storeSession(const QJsonObject &record, const QString &access = "access-1", const QString &refresh = "refresh-1")
{
    // The record goes into the user defaults under "userDetails" and is synchronized, so a later
    // terminate and launch read it back as a new run would.
    UserDefaults::standard().setDictionary(record, "userDetails");
    UserDefaults::standard().synchronize();
    SecureStore::shared().setString(access, "auth_key");
    SecureStore::shared().setString(refresh, "refresh_token");
    // A QVERIFY failure here returns only from this helper and not from the calling test. The test
    // still goes on with the failure recorded, so later checks may fail as well.
    QVERIFY(SecureStore::shared().waitForPendingWrites());
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test function.
    void initTestCase() { harness::initTestEnvironment(); }
    // Runs before every test function, so a session stored by one test cannot carry into the next.
    void init() { harness::clearStoredState(); }
    void cleanup()
    {
        // Terminates only when a delegate is present, so tests that never launched are left alone.
        if (Application::shared().delegate())
            harness::terminate();
    }

    // With nothing stored, launch leaves the store's session fields empty and starts no push
    // registration, location updates or profile fetch.
    void signedOutStartShowsTheInitialSceneAndStartsNothing()
    {
        harness::LogCapture log;
        AppDelegate *delegate = harness::launch();

        auto *root = qobject_cast<NavigationController *>(harness::rootViewController());
        QVERIFY(root);
        QVERIFY(root->isNavigationBarHidden());
        QCOMPARE(root->viewControllers().size(), 1);
        QCOMPARE(root->topViewController()->storyboardIdentifier(), QString("ViewController"));

        StoreManager *store = StoreManager::shared();
        QCOMPARE(store->global_auth_key, QString(""));
        QCOMPARE(store->global_refresh_token, QString(""));
        QCOMPARE(store->str_user_id, QString(""));
        QCOMPARE(store->global_personal_image, QString(""));
        // The device id has its fixed launch value even when signed out.
        QCOMPARE(store->DEVICE_ID, QString("1234567890"));
        QCOMPARE(delegate->str_verify_or_not, QString("0"));
        QVERIFY(delegate->sliderHide);
        // The delegate's user id is a null string, unlike the store's empty string, so the two
        // fields are checked in different ways.
        QVERIFY(delegate->str_user_id.isNull());

        // The overlay is made, tagged and sized, but not in the window yet.
        QVERIFY(delegate->req_pop_vc);
        // The overlay is built at launch, tagged 99999 and sized to the window. It is not added,
        // so the lookup by the same tag below finds nothing.
        QCOMPARE(tagOf(delegate->req_pop_vc->view()), 99999);
        QCOMPARE(delegate->req_pop_vc->view()->geometry(), delegate->window()->rect());
        QVERIFY(!viewWithTag(delegate->window(), 99999));

        // Queued work is run first, so that any deferred registration or location start would
        // already have happened when the zero counts are checked.
        harness::runQueuedWork();
        QCOMPARE(UserNotificationCenter::current().registrationCount(), 0);
        QCOMPARE(UserNotificationCenter::current().authorizationRequestCount(), 0);
        QVERIFY(!QmMapLocations::sharedInstance()->isUpdating());
        QCOMPARE(NotificationCenter::defaultCenter().observerCount("GeoUpdateLocation"), 0);
        // No "User Profile" line in the log means no profile request was made.
        QVERIFY(!log.all().contains("User Profile"));
        harness::saveScreenshot("startup-signed-out");
    }

    void signedInStartRestoresTheSessionUnderHome()
    {
        // One relative and one absolute image location are stored, so the two ways a restored
        // image is handled can be checked side by side.
        storeSession(userRecord({{"personal_image", "uploads/p.jpg"},
                                 {"business_image", "https://cdn.example.com/b.jpg"}}));
        // Dropping the in-memory state makes the launch below read everything back from the user
        // defaults and the secure store.
        harness::terminate(); // forget everything in memory, as a new run starts
        harness::LogCapture log;
        AppDelegate *delegate = harness::launch();

        auto *navigation = qobject_cast<NavigationController *>(harness::rootViewController());
        QVERIFY(navigation);
        QVERIFY(navigation->isNavigationBarHidden());
        QCOMPARE(navigation->viewControllers().size(), 1);
        QCOMPARE(navigation->topViewController()->storyboardIdentifier(), QString("HomeVC"));

        StoreManager *store = StoreManager::shared();
        QCOMPARE(store->global_auth_key, QString("access-1"));
        QCOMPARE(store->global_refresh_token, QString("refresh-1"));
        QCOMPARE(store->str_user_id, QString("42"));
        QCOMPARE(delegate->str_user_id, QString("42"));
        // A relative personal image gets BackendSettings::imageBase() put in front of it. The
        // absolute business URL on the next line is kept exactly as stored.
        QCOMPARE(store->global_personal_image, BackendSettings::imageBase() + "uploads/p.jpg");
        QCOMPARE(store->global_business_image, QString("https://cdn.example.com/b.jpg"));
        // The flag is true because the default record stores is_password_set as "1".
        QVERIFY(store->setPassword_Yes_No);

        // These checks poll, because registration and the profile request finish after launch
        // returns. In this path authorization is requested twice and registration happens once.
        QTRY_COMPARE(UserNotificationCenter::current().registrationCount(), 1);
        QCOMPARE(UserNotificationCenter::current().authorizationRequestCount(), 2);
        QVERIFY(QmMapLocations::sharedInstance()->isUpdating());
        QTRY_VERIFY(log.all().contains("request succeeded!"));
        QVERIFY(log.all().contains("User Profile : "));
        // The signed-out scene the launch replaced never loaded, so it fetched nothing.
        QVERIFY(!log.all().contains("getCountries"));
        // The access token must never appear in the log, not even while the profile request runs
        // with it.
        QVERIFY(!log.all().contains("access-1"));

        // Each position update becomes the delegate's "%f" text.
        QmMapLocations::sharedInstance()->locationCoordinate2D = QGeoCoordinate(48.8583701, 2.2944813);
        NotificationCenter::defaultCenter().postNotification("GeoUpdateLocation");
        // Worked example: "%f" keeps six decimals, so 48.8583701 becomes "48.858370" and 2.2944813
        // becomes "2.294481".
        QCOMPARE(delegate->str_latitude, QString("48.858370"));
        QCOMPARE(delegate->str_longitude, QString("2.294481"));
    }

    // The columns are: the overrides to the stored record, the URL kept under "UserPersonalImage"
    // in the user defaults, the personal image expected after launch, and the expected password
    // flag.
    void restoredPhotosAndPasswordFlag_data()
    {
        QTest::addColumn<QJsonObject>("overrides");
        QTest::addColumn<QString>("keptPersonal");
        QTest::addColumn<QString>("expectedPersonal");
        QTest::addColumn<bool>("passwordSet");
        const QString kept = "https://img.example.com/kept.jpg";
        QTest::newRow("relative path") << QJsonObject{{"personal_image", "a/b.jpg"}} << kept
                                       << BackendSettings::imageBase() + "a/b.jpg" << true;
        // Here the relative path contains "http", yet it still gets the base in front. The
        // expected value shows that only a scheme at the start of the value leaves it unchanged.
        QTest::newRow("relative path holding http") << QJsonObject{{"personal_image", "uploads/httpd-photo.jpg"}}
                                                    << kept << BackendSettings::imageBase() + "uploads/httpd-photo.jpg"
                                                    << true;
        QTest::newRow("full https URL") << QJsonObject{{"personal_image", "https://cdn.example.com/x.jpg"}} << kept
                                        << "https://cdn.example.com/x.jpg" << true;
        QTest::newRow("full http URL") << QJsonObject{{"personal_image", "http://127.0.0.1:1/x.jpg"}} << kept
                                       << "http://127.0.0.1:1/x.jpg" << true;
        // The default empty personal_image gives way to the kept URL. is_password_set "0" must
        // yield false.
        QTest::newRow("empty falls back to kept URL") << QJsonObject{{"is_password_set", "0"}} << kept << kept
                                                      << false;
        // is_password_set given as the JSON number 1 must still read as true. With the key removed
        // and nothing kept, the expected image is empty.
        QTest::newRow("missing, nothing kept") << QJsonObject{{"is_password_set", 1}} << "" << "" << true;
    }

    void restoredPhotosAndPasswordFlag()
    {
        QFETCH(QJsonObject, overrides);
        QFETCH(QString, keptPersonal);
        QFETCH(QString, expectedPersonal);
        QFETCH(bool, passwordSet);
        QJsonObject record = userRecord(overrides);
        // userRecord can only add or replace keys, so this one row deletes personal_image itself.
        if (QTest::currentDataTag() == QByteArray("missing, nothing kept"))
            record.remove("personal_image");
        storeSession(record);
        // Written after storeSession, and read back by the launch below.
        UserDefaults::standard().setString(keptPersonal, "UserPersonalImage");
        harness::terminate();
        harness::launch();
        QCOMPARE(StoreManager::shared()->global_personal_image, expectedPersonal);
        QCOMPARE(StoreManager::shared()->setPassword_Yes_No, passwordSet);
    }

    void tokensSurviveARestartThroughTheSecureStore()
    {
        // The app is launched first, so storeSession writes through the running app's secure
        // store.
        harness::launch();
        storeSession(userRecord(), "access-survives", "refresh-survives");
        // isPersistent is false when no keyring service answered. The test then stops with a
        // message instead of passing on memory alone.
        QVERIFY2(SecureStore::shared().isPersistent(), "no Secret Service answered: run the tests through scripts/test.sh");
        harness::terminate();
        // An empty answer here shows that no copy is left in memory. The tokens read after the
        // next launch can then only have come from the persistent store.
        QCOMPARE(SecureStore::shared().stringForKey("auth_key"), QString()); // memory is gone

        harness::launch();
        QCOMPARE(StoreManager::shared()->global_auth_key, QString("access-survives"));
        QCOMPARE(StoreManager::shared()->global_refresh_token, QString("refresh-survives"));
        // The tokens live only in the secure store, never in the user defaults.
        QVERIFY(!UserDefaults::standard().dictionaryForKey("userDetails").contains("auth_key"));
    }

    // A keyring that will not keep the tokens (its owner would not create it): the sign-in lasts for
    // this run only, and the next start is signed out instead of half signed in.
    void aSessionTheSecureStoreCouldNotKeepEndsWithTheRun()
    {
        harness::launch();
        // Persistent writes are refused from here on, so the session stored next exists only in
        // this run's memory.
        SecureStore::shared().refuseWritesForTesting();
        storeSession(userRecord(), "access-in-memory", "refresh-in-memory");
        QVERIFY(!SecureStore::shared().isPersistent());
        // This run goes on with the tokens in memory.
        QCOMPARE(SecureStore::shared().stringForKey("auth_key"), QString("access-in-memory"));
        QVERIFY(UserDefaults::standard().hasObjectForKey("userDetails"));

        harness::terminate();
        // Because the tokens could not be kept, termination also removes "userDetails". The next
        // launch then finds no record and starts signed out.
        QVERIFY(!UserDefaults::standard().hasObjectForKey("userDetails"));
        harness::launch();
        auto *root = qobject_cast<NavigationController *>(harness::rootViewController());
        QVERIFY(root);
        QCOMPARE(root->topViewController()->storyboardIdentifier(), QString("ViewController"));
        QCOMPARE(StoreManager::shared()->str_user_id, QString(""));
    }

    void deviceIdStaysTheLaunchValue()
    {
        AppDelegate *delegate = harness::launch();
        // DEVIDE_ID is set after launch. The store's DEVICE_ID keeps the value it got at launch,
        // so the two fields are not linked afterwards.
        delegate->DEVIDE_ID = "abcdef0123"; // a push token arriving later in the run
        QCOMPARE(StoreManager::shared()->DEVICE_ID, QString("1234567890"));
        // shared() returns the same instance on every call.
        QCOMPARE(StoreManager::shared(), StoreManager::shared());
    }

    void orientationFollowsRotateScreen()
    {
        AppDelegate *delegate = harness::launch();
        // The returned value changes from 2 to 24 when RotateScreen is set. After
        // updateSupportedOrientations the window takes the transposed portrait size, and it takes
        // the portrait size again once the flag is cleared.
        QCOMPARE(delegate->supportedInterfaceOrientationsForWindow(&Application::shared(), delegate->window()), 2);
        delegate->RotateScreen = true;
        QCOMPARE(delegate->supportedInterfaceOrientationsForWindow(&Application::shared(), delegate->window()), 24);
        Application::shared().updateSupportedOrientations();
        QCOMPARE(delegate->window()->size(), Window::kPortraitSize.transposed());
        delegate->RotateScreen = false;
        Application::shared().updateSupportedOrientations();
        QCOMPARE(delegate->window()->size(), Window::kPortraitSize);
    }

    void menuButtonSlidesTheMenuInAndOut()
    {
        AppDelegate *delegate = harness::launch();
        auto *menu = new QWidget;
        // The menu is the view tagged 5676. It starts one screen width to the left, fully off
        // screen.
        setTag(menu, 5676);
        const QRect screen = Window::mainScreenBounds();
        menu->setGeometry(-screen.width(), 0, screen.width(), screen.height());
        delegate->window()->addSubview(menu);
        auto *other = new QWidget;
        // Added after the menu, so it lies above it. The toggle has to raise the menu to be the
        // window's last child.
        delegate->window()->addSubview(other); // above the menu until the toggle raises it

        QObject observer;
        int relabels = 0;
        // Counts "UpdateSetPasswordNotify" posts. The local observer object ties the registration
        // to this test's scope.
        NotificationCenter::defaultCenter().addObserver(&observer, "UpdateSetPasswordNotify",
                                                        [&](const Notification &) { ++relabels; });

        // The first toggle opens the menu: sliderHide turns false, one notification is posted, and
        // a 500 ms frame animation slides the menu to the on-screen rect.
        delegate->menuButton();
        QVERIFY(!delegate->sliderHide);
        QCOMPARE(relabels, 1);
        auto *opening = menu->findChild<QPropertyAnimation *>("frameAnimation");
        QVERIFY(opening);
        QCOMPARE(opening->duration(), 500);
        QCOMPARE(opening->endValue().toRect(), QRect(0, 0, screen.width(), screen.height()));
        QCOMPARE(delegate->window()->children().last(), menu);
        // Polls until the animation has ended and the menu sits on screen.
        QTRY_COMPARE(menu->geometry(), QRect(0, 0, screen.width(), screen.height()));

        // The second toggle closes the menu without posting again, so the count stays at 1. It
        // animates the menu back to its off-screen rect.
        delegate->menuButton();
        QVERIFY(delegate->sliderHide);
        QCOMPARE(relabels, 1);
        auto *closing = menu->findChild<QPropertyAnimation *>("frameAnimation");
        QVERIFY(closing);
        QCOMPARE(closing->duration(), 500);
        QTRY_COMPARE(menu->geometry(), QRect(-screen.width(), 0, screen.width(), screen.height()));
    }

    void menuButtonWithoutMenuStillFlips()
    {
        AppDelegate *delegate = harness::launch();
        QObject observer;
        int relabels = 0;
        NotificationCenter::defaultCenter().addObserver(&observer, "UpdateSetPasswordNotify",
                                                        [&](const Notification &) { ++relabels; });
        // With no view tagged 5676 the toggle still flips sliderHide and posts once.
        delegate->menuButton();
        QVERIFY(!delegate->sliderHide);
        QCOMPARE(relabels, 1);
    }

    void terminationSavesThePersistentContainer()
    {
        AppDelegate *delegate = harness::launch();
        // The file path is taken before terminate. The file existing afterwards shows that it was
        // written by then.
        const QString storeFile = delegate->persistentContainer()->storeFile();
        QVERIFY(storeFile.endsWith("Quorvantel.sqlite"));
        harness::terminate();
        QVERIFY(QFileInfo::exists(storeFile));
    }

    void openedURLsGoToTheLoginKit()
    {
        harness::launch();
        // An ordinary web URL is not taken: openURL returns false.
        QVERIFY(!Application::shared().openURL(QUrl("https://example.com/elsewhere")));
    }
};

// Generates the main() that runs StartupTest. The .moc include is needed because this Q_OBJECT
// class is declared in the .cpp.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
