// The side menu and what the home screen does for it: the rows and their destinations, the
// password row's label, the default-card panel, logout, and the end of an expired session.
#include "core/store/ConnectionsModel.h"
#include "core/store/RequestlistModel.h"
#include "home/HomeTestKit.h"
#include "home/SliderVC.h"
#include "home/sliderCell.h"
#include "platform/ui/AlertController.h"
#include "platform/storage/SecureStore.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/View.h"

#include <QPropertyAnimation>

using namespace platform;
using namespace homekit;

namespace {

// Collects the endpoint of every journaled request in journal order, keeping duplicates, so a test
// can compare a whole sequence such as logout, getToken, logout in one comparison.
QStringList endpointsCalled(LocalBackend &backend)
{
    QStringList endpoints;
    for (const ReceivedRequest &request : backend.journal())
        endpoints << request.endpoint;
    return endpoints;
}

// The API requests that reached the backend with this endpoint.
QList<ReceivedRequest> requestsTo(LocalBackend &backend, const QString &endpoint)
{
    QList<ReceivedRequest> found;
    for (const ReceivedRequest &request : backend.journal())
        if (request.endpoint == endpoint)
            found << request;
    return found;
}

// Matches the header name without regard to case and returns the first match; a missing header
// gives an empty byte array, which never equals a non-empty token.
QByteArray headerOf(const ReceivedRequest &request, const QByteArray &name)
{
    for (const auto &[field, value] : request.headers)
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QByteArray();
}

// Looks the menu up by its view tag in the app window; a null result means the menu is no longer
// in the window.
QWidget *menuView()
{
    return viewWithTag(AppDelegate::shared()->window(), 5676);
}

} // namespace

// Each test launches a home screen against one shared local backend; cleanup terminates the app
// and reloads the default fixture, so accounts, default cards and tokens start fresh for the next
// test or data row.
class HomeSessionTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LocalBackend> m_backend;
    // Not reset between tests; each test that uses it first calls start(), or takes its own screen
    // from relaunchWhileTokensLoad.
    HomeVC *m_home = nullptr;

    // The journal is cleared after the launch, so later journal checks see only the requests the
    // test itself causes, not those made while the home screen came up.
    void start(const QString &customerId)
    {
        m_home = launchHome(*m_backend, customerId);
        QVERIFY(m_home);
        m_backend->clearJournal();
    }

    // Opens the menu with the header button and taps the row, as a person would.
    void tapMenuRow(int row)
    {
        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        // sliderHide false confirms that the header button opened the menu before the row is
        // tapped.
        QVERIFY(!AppDelegate::shared()->sliderHide);
        QVERIFY(tapRowAtIndexPath(m_home->sliderVC->tbl_list, IndexPath::forRow(row)));
        // Tapping a row closes the menu again, so a later tapMenuRow starts from a closed menu.
        QVERIFY(AppDelegate::shared()->sliderHide);
    }

    // A new run over the stored session, returning as soon as the launch does: the tokens may
    // still be on their way from the keyring.
    HomeVC *relaunchWhileTokensLoad()
    {
        // Keyring writes must finish before the app stops, or the new run could read tokens from
        // before the last write; a failed wait gives null, which the caller's QVERIFY catches.
        if (!SecureStore::shared().waitForPendingWrites())
            return nullptr;
        harness::terminate();
        // Both the request journal and the live-message journal are emptied, so checks count only
        // what the new run sends.
        m_backend->clearJournal();
        m_backend->clearLiveJournal();
        harness::launchWhileTokensLoad();
        NavigationController *navigation = rootNavigation();
        // The home screen is expected as the first controller on the stack; an empty stack gives
        // null from value(0), and any other screen gives null from qobject_cast.
        return navigation ? qobject_cast<HomeVC *>(navigation->viewControllers().value(0)) : nullptr;
    }

    void verifySignedOut()
    {
        // Sign-out finishes asynchronously, so this waits for the stored user details to go before
        // the navigation checks run.
        QTRY_VERIFY(!UserDefaults::standard().hasObjectForKey("userDetails"));
        NavigationController *navigation = rootNavigation();
        QVERIFY(navigation);
        QVERIFY(navigation->isNavigationBarHidden());
        // A signed-out app shows the sign-in screen on top, with the navigation bar hidden.
        QCOMPARE(navigation->topViewController()->storyboardIdentifier(), QString("LoginVC"));
        QVERIFY(!UserDefaults::standard().hasObjectForKey("userDetails"));
        // Both keyring tokens and the in-memory key and user id must be empty, so neither this run
        // nor the next can reuse the old session.
        QCOMPARE(SecureStore::shared().stringForKey("auth_key"), QString());
        QCOMPARE(SecureStore::shared().stringForKey("refresh_token"), QString());
        QCOMPARE(StoreManager::shared()->global_auth_key, QString());
        QCOMPARE(StoreManager::shared()->str_user_id, QString());
        // The released home screen takes its menu out of the window.
        QTRY_VERIFY(!menuView());
    }

private slots:
    // One backend serves every test in this case; its state is reset in cleanup rather than by
    // starting a new backend.
    void initTestCase() { m_backend = backendfixture::startBackend(); }
    // Emptying the recent toasts makes Toast::lastText and recentTexts reflect only this test.
    void init() { Toast::clearRecent(); }
    void cleanup()
    {
        // Tests that replace the root or sign out still have a delegate, but the check keeps
        // cleanup from calling terminate when no app is running.
        if (AppDelegate::shared())
            harness::terminate();
        // Reloading the fixture undoes whatever the test changed at the backend, such as a default
        // card or expired and rotated tokens.
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
    }

    void menuSlidesInAndOut()
    {
        start("101");
        QWidget *menu = menuView();
        QVERIFY(menu);
        // The hidden menu sits just left of the screen: x -377 with width 375 puts its right edge
        // at x -2.
        QCOMPARE(menu->geometry(), QRect(-377, 0, 375, 667));
        SliderVC *slider = m_home->sliderVC;
        // Rows run from 0 to 11; later tests use row 6 for the default-card panel, row 7 for the
        // password row and row 11 for logout.
        QCOMPARE(slider->numberOfRowsInSection(slider->tbl_list, 0), 12);
        QCOMPARE(slider->heightForRowAtIndexPath(slider->tbl_list, IndexPath::forRow(11)), 50.0);

        // The close control on a hidden menu does nothing.
        auto *close = m_home->sliderVC->view()->findChild<QPushButton *>("btn_close");
        QTest::mouseClick(close, Qt::LeftButton);
        // The close control on a menu that is already hidden leaves sliderHide true.
        QVERIFY(AppDelegate::shared()->sliderHide);

        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        // QTRY waits while the slide-in animation moves the menu to x 0.
        QTRY_COMPARE(menu->geometry().x(), 0);
        harness::saveScreenshot("home-menu");
        QTest::mouseClick(close, Qt::LeftButton);
        // sliderHide turns true at once on close, while the frame reaches x -377 only after the
        // 500 ms animation, hence the plain check here and the QTRY below.
        QVERIFY(AppDelegate::shared()->sliderHide);
        auto *closing = menu->findChild<QPropertyAnimation *>("frameAnimation");
        QVERIFY(closing);
        QCOMPARE(closing->duration(), 500);
        QCOMPARE(closing->easingCurve().type(), QEasingCurve::OutQuad); // slides out slowing down
        QTRY_COMPARE(menu->geometry().x(), -377);
    }

    // Rows 6, 7 and 11 are left out: they open the default-card panel, the account-dependent
    // password scene and logout, which are tested on their own.
    void menuRowsReachTheirScenes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("scene");
        QTest::newRow("Home") << 0 << "HomeVC";
        QTest::newRow("Request Links") << 1 << "RequestsListVC";
        QTest::newRow("My Connections") << 2 << "ClearLinkVC";
        QTest::newRow("Shared Connections") << 3 << "SharedConnectsVC";
        QTest::newRow("Business Card") << 4 << "BusinessCardVC";
        QTest::newRow("Friendly Card") << 5 << "FriendlyCardVC";
        QTest::newRow("FAQ") << 8 << "FAQVc";
        QTest::newRow("About us") << 9 << "AboutUsVC";
        QTest::newRow("Contact us") << 10 << "ContactUsVC";
    }

    void menuRowsReachTheirScenes()
    {
        QFETCH(int, row);
        QFETCH(QString, scene);
        start("101");
        tapMenuRow(row);
        ViewController *top = rootNavigation()->topViewController();
        QCOMPARE(top->storyboardIdentifier(), scene);
        QVERIFY(top->property("str_type").toString().isEmpty()); // the user's own cards
        // Row 0 leaves only the home screen on the stack; every other listed row pushes one scene,
        // giving a depth of 2.
        QCOMPARE(rootNavigation()->viewControllers().size(), row == 0 ? 1 : 2);
    }

    // Customer 101 has a password and 103 has none, so the same row shows a different title and
    // leads to a different scene.
    void passwordRowFollowsTheAccount_data()
    {
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("scene");
        QTest::newRow("password set") << "101" << "Change Password" << "UpdatePasswordVC";
        QTest::newRow("no password") << "103" << "Set Password" << "ChangePwdVC";
    }

    void passwordRowFollowsTheAccount()
    {
        QFETCH(QString, customerId);
        QFETCH(QString, title);
        QFETCH(QString, scene);
        start(customerId);
        // The titles list holds "Change Password" at index 7 for both accounts; only the cell's
        // label changes, so the label is read from the cell itself.
        QCOMPARE(m_home->sliderVC->titles().at(7), QString("Change Password"));
        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        TableView *rows = m_home->sliderVC->tbl_list;
        // Row 7 is scrolled into place before its cell is fetched and checked for null.
        rows->scrollToRowAtIndexPath(IndexPath::forRow(7), TableView::ScrollPosition::None);
        auto *cell = static_cast<sliderCell *>(rows->cellForRowAtIndexPath(IndexPath::forRow(7)));
        QVERIFY(cell);
        QCOMPARE(cell->lbl_title->text(), title);
        QVERIFY(tapRowAtIndexPath(m_home->sliderVC->tbl_list, IndexPath::forRow(7)));
        ViewController *top = rootNavigation()->topViewController();
        QCOMPARE(top->storyboardIdentifier(), scene);
        // The set-password scene is told which case it serves through str_share "set".
        if (scene == "ChangePwdVC")
            QCOMPARE(top->property("str_share").toString(), QString("set"));
    }

    void defaultCardPanelRoundTrip()
    {
        start("101");
        tapMenuRow(6);
        QTRY_VERIFY(shown(m_home->view_default_profile));
        // Customer 101 starts with "both" as the default: the both button shows the radio image
        // and business shows unticked.
        QCOMPARE(imageNameOf(m_home->btn_default_both), QString("radio"));
        QCOMPARE(imageNameOf(m_home->btn_default_business), QString("untick_grey"));
        harness::saveScreenshot("home-default-card");

        QTest::mouseClick(m_home->btn_default_business, Qt::LeftButton);
        QCOMPARE(imageNameOf(m_home->btn_default_business), QString("radio"));
        QCOMPARE(imageNameOf(m_home->btn_default_both), QString("untick_grey"));
        QTest::mouseClick(m_home->view()->findChild<QPushButton *>("btn_default_submit"), Qt::LeftButton);
        QTRY_VERIFY(!shown(m_home->view_default_profile));
        QCOMPARE(m_backend->journal().last().endpoint, QString("setDefaultprofile"));
        // Choosing business sends default_profile=2, and the app's store and the backend account
        // both hold 2 afterwards.
        QCOMPARE(m_backend->journal().last().body, QByteArray("default_profile=2"));
        QCOMPARE(StoreManager::shared()->set_default_profile, 2);
        QCOMPARE(m_backend->state().accountById("101")->defaultProfile(), 2);

        // Reopening the panel must read the saved 2 back and tick business.
        tapMenuRow(6);
        QTRY_VERIFY(shown(m_home->view_default_profile));
        QCOMPARE(imageNameOf(m_home->btn_default_business), QString("radio"));

        // An unset default reads as both.
        m_backend->state().accountById("101")->record.insert("default_profile", 0);
        m_home->default_variation_id = 1;
        tapMenuRow(6);
        QTRY_COMPARE(imageNameOf(m_home->btn_default_both), QString("radio"));
        QCOMPARE(m_home->default_variation_id, 3);
        // Closing without submitting only hides the panel; no new choice is sent.
        QTest::mouseClick(m_home->view()->findChild<QPushButton *>("btn_close_default"), Qt::LeftButton);
        QVERIFY(!shown(m_home->view_default_profile));
    }

    // The screen's own default and the stored record follow a change, so the next share sends the
    // card chosen, also after the screen appears again (it reads the record then).
    void aChangedDefaultCardIsTheOneTheHomeScreenShares()
    {
        // A stored default of 2 makes the screen start on the business card, so a change to
        // friendly (1) can be seen in the field and in the stored record.
        m_backend->state().accountById("101")->record.insert("default_profile", 2);
        start("101");
        QCOMPARE(m_home->default_profile_id, 2);
        tapMenuRow(6);
        QTRY_VERIFY(shown(m_home->view_default_profile));
        QTest::mouseClick(m_home->btn_default_friendly, Qt::LeftButton);
        QTest::mouseClick(m_home->view()->findChild<QPushButton *>("btn_default_submit"), Qt::LeftButton);
        QTRY_VERIFY(!shown(m_home->view_default_profile));
        QCOMPARE(m_home->default_profile_id, 1);
        QCOMPARE(integerValue(UserDefaults::standard().dictionaryForKey("userDetails").value("default_profile")), 1);

        // Opening FAQ and popping back makes the home screen appear again and reread the record,
        // so a 1 here shows that the stored record changed, not only the field.
        tapMenuRow(8);
        rootNavigation()->popViewControllerAnimated(false);
        QCOMPARE(rootNavigation()->topViewController(), m_home);
        QCOMPARE(m_home->default_profile_id, 1);
        QCOMPARE(StoreManager::shared()->set_default_profile, 1);
    }

    // The next user finds nothing of the last one's requests and connections, and no request
    // overlay over the sign-in screen.
    void signOutTakesTheSessionsRequestsAway()
    {
        start("101");
        AppDelegate *delegate = AppDelegate::shared();
        StoreManager *store = StoreManager::shared();
        // Requests, request models, connections and the request overlay are seeded so the test can
        // show that sign-out removes all of them.
        store->global_requests_list = {QJsonObject{{"request_id", 7}, {"full_name", "Ana Silva"}}};
        store->Requests_list = {std::make_shared<RequestlistModel>()};
        store->Connections_list = {std::make_shared<ConnectionsModel>(QJsonObject{{"full_name", "Ben Okoro"}})};
        delegate->window()->addSubview(delegate->req_pop_vc->view());
        QVERIFY(viewWithTag(delegate->window(), AppDelegate::kRequestOverlayTag));

        // A TokenExpired notification naming an endpoint raises the session-expired alert, and
        // answering Yes signs out.
        NotificationCenter::defaultCenter().postNotification("TokenExpired", QString("getDefaultprofile"));
        QVERIFY(AlertController::visibleAlerts().value(0)->tapAction("Yes"));
        verifySignedOut();
        QVERIFY(!viewWithTag(delegate->window(), AppDelegate::kRequestOverlayTag));
        QVERIFY(!delegate->req_pop_vc->view()->isVisible());
        QVERIFY(store->global_requests_list.isEmpty());
        QVERIFY(store->Requests_list.isEmpty());
        QVERIFY(store->Connections_list.isEmpty());
    }

    void logoutSignsOutHereAndAtTheBackend()
    {
        start("101");
        const QString oldAccess = StoreManager::shared()->global_auth_key;
        const QString oldRefresh = StoreManager::shared()->global_refresh_token;
        tapMenuRow(11);
        // The comparison is of the whole list, so exactly one request, to logout, must reach the
        // backend.
        QTRY_COMPARE(endpointsCalled(*m_backend), QStringList{"logout"});
        verifySignedOut();

        // The backend no longer takes the old tokens.
        QCOMPARE(m_backend->state().tokens().checkAccess(oldAccess, nullptr), TokenStore::AccessCheck::Unknown);
        QVERIFY(!m_backend->state().tokens().rotate(oldRefresh, "101"));

        // A new run opens signed out.
        QVERIFY(SecureStore::shared().waitForPendingWrites());
        harness::terminate();
        harness::launch();
        ViewController *root = harness::rootViewController();
        QVERIFY(root);
        // The new run counts as signed out if its root is not a navigation controller, or if the
        // first screen on its stack is not a home screen.
        QVERIFY(!qobject_cast<NavigationController *>(root)
                || !qobject_cast<HomeVC *>(rootNavigation()->viewControllers().value(0)));
    }

    void refusedLogoutKeepsTheUserSignedIn()
    {
        start("101");
        // answerOnce makes only the next logout fail with this code and message; the toast shows
        // the backend's message as it came.
        m_backend->answerOnce("logout", false, 400001, "Could not log you out");
        tapMenuRow(11);
        QTRY_COMPARE(Toast::lastText(), QString("Could not log you out"));
        QVERIFY(UserDefaults::standard().hasObjectForKey("userDetails"));
        QCOMPARE(rootNavigation()->viewControllers().value(0), m_home);
        QVERIFY(!StoreManager::shared()->global_auth_key.isEmpty());
    }

    void logoutWithAnExpiredAccessTokenRefreshesAndRetries()
    {
        start("101");
        // With the access token expired, the first logout is refused, the app refreshes through
        // getToken and then sends logout once more.
        m_backend->expireAccessToken(StoreManager::shared()->global_auth_key);
        tapMenuRow(11);
        QTRY_VERIFY2(endpointsCalled(*m_backend) == QStringList({"logout", "getToken", "logout"}),
                     qPrintable(endpointsCalled(*m_backend).join(",")));
        verifySignedOut();
    }

    void refusedRefreshShowsOneAlertAndSignsOut()
    {
        start("101");
        m_backend->expireAccessToken(StoreManager::shared()->global_auth_key);
        // An expired access token and a refresh token the backend does not know make the refresh
        // fail; tapping row 6 makes the request that triggers it.
        SecureStore::shared().setString("not-a-refresh-token", "refresh_token");
        tapMenuRow(6);
        QTRY_COMPARE(AlertController::visibleAlerts().size(), 1);
        AlertController *alert = AlertController::visibleAlerts().first();
        QCOMPARE(alert->title(), QString("Alert"));
        QCOMPARE(alert->message(), QString("Your session has been expired, please login again to proceed"));
        QCOMPARE(alert->actionTitles(), QStringList{"Yes"});
        harness::saveScreenshot("home-session-expired");

        // A second refusal does not stack another alert.
        NotificationCenter::defaultCenter().postNotification("TokenExpired", QString("getDefaultprofile"));
        // A further TokenExpired while the alert is up keeps the count at one alert.
        QCOMPARE(AlertController::visibleAlerts().size(), 1);

        QVERIFY(alert->tapAction("Yes"));
        verifySignedOut();
    }

    // A backend that restarted knows none of the stored tokens: the first request ends the session.
    void aSessionFromBeforeABackendRestartEnds()
    {
        start("101");
        // Reloading the fixture drops every token issued so far, so the next request carries a
        // token the backend no longer knows.
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath())); // forgets every token
        tapMenuRow(6);
        QTRY_COMPARE(AlertController::visibleAlerts().size(), 1);
        QVERIFY(AlertController::visibleAlerts().first()->tapAction("Yes"));
        verifySignedOut();
    }

    // Signed out with the menu open: the next home screen's menu opens with one tap.
    void signOutWithTheMenuOpenLeavesTheNextMenuClosed()
    {
        start("101");
        QTest::mouseClick(m_home->btn_menu, Qt::LeftButton);
        QVERIFY(!AppDelegate::shared()->sliderHide);
        NotificationCenter::defaultCenter().postNotification("TokenExpired", QString("getDefaultprofile"));
        QVERIFY(AlertController::visibleAlerts().value(0)->tapAction("Yes"));
        verifySignedOut();
        // Sign-out sets sliderHide back to true even though the menu was open, so the next home
        // screen's first tap opens it.
        QVERIFY(AppDelegate::shared()->sliderHide);
    }

    // The home screen is up before the keyring has answered; a request made meanwhile waits for
    // the tokens and goes out once, with the access token that came.
    void aRequestMadeWhileTheTokensLoadGoesOnceWithThem()
    {
        // signIn stores a session for 101 and returns its access and refresh tokens for the checks
        // below.
        const TokenStore::Pair tokens = backendfixture::signIn(*m_backend, "101");
        HomeVC *home = relaunchWhileTokensLoad();
        QVERIFY(home);
        // At this point tokens are still loading and the in-memory key is empty, so the request
        // below is made before any token is available.
        QVERIFY(StoreManager::shared()->tokensLoading());
        QCOMPARE(StoreManager::shared()->global_auth_key, QString(""));
        home->GetDefaultProfile_HTTPConnaction(QString());

        QTRY_VERIFY(shown(home->view_default_profile));
        QCOMPARE(StoreManager::shared()->global_auth_key, tokens.accessToken);
        const QList<ReceivedRequest> sent = requestsTo(*m_backend, "getDefaultprofile");
        // One getDefaultprofile request with the loaded access token in its header, and no
        // getToken, shows that the request waited for the tokens rather than being sent empty and
        // refreshed.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(headerOf(sent.first(), "authentication"), tokens.accessToken.toUtf8());
        QVERIFY(requestsTo(*m_backend, "getToken").isEmpty());
    }

    // A stored session whose tokens the keyring does not give back (they were never kept, or are
    // gone) ends as an expired one does, and nothing reaches the backend, not even a request made
    // while the keyring was read.
    void aStoredSessionWithoutTokensEndsWithoutARequest()
    {
        backendfixture::signIn(*m_backend, "101");
        // The user details stay stored while both keyring tokens are emptied, so the relaunch
        // finds a session with no tokens.
        SecureStore::shared().setString(QString(), "auth_key");
        SecureStore::shared().setString(QString(), "refresh_token");
        HomeVC *home = relaunchWhileTokensLoad();
        QVERIFY(home);
        // An HTTP request and a socket connection are both started while the keyring is read, so
        // the checks below cover both paths.
        home->GetDefaultProfile_HTTPConnaction(QString());
        AppDelegate::shared()->connectWebSocket();

        QTRY_COMPARE(AlertController::visibleAlerts().size(), 1);
        AlertController *alert = AlertController::visibleAlerts().first();
        QCOMPARE(alert->message(), QString("Your session has been expired, please login again to proceed"));
        QVERIFY(!shown(home->view_default_profile));
        QVERIFY(alert->tapAction("Yes"));
        verifySignedOut();
        QStringList endpoints = endpointsCalled(*m_backend);
        endpoints.removeAll(QString()); // pictures, not API requests
        QVERIFY2(endpoints.isEmpty(), qPrintable(endpoints.join(",")));
        // Neither a live message for 101 nor an open socket may be left behind.
        QVERIFY(m_backend->liveJournal("101").isEmpty());
        QVERIFY(!AppDelegate::shared()->isSocketConnected);
    }

    void expiryAlertGoesWithItsScreen()
    {
        start("101");
        NotificationCenter::defaultCenter().postNotification("TokenExpired", QString("getDefaultprofile"));
        // QPointer turns null if the alert is deleted, so the checks below are safe whether it is
        // destroyed or only hidden.
        QPointer<AlertController> alert = AlertController::visibleAlerts().value(0);
        QVERIFY(alert);
        // The home screen is released (another root) before anyone answers the alert.
        AppDelegate::shared()->window()->setRootViewController(new ViewController);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!alert || !shown(alert->view()));
        if (alert)
            alert->tapAction("Yes");
        // Answering an alert whose screen is gone does not sign out: the stored user details
        // remain.
        QVERIFY(UserDefaults::standard().hasObjectForKey("userDetails"));
        QVERIFY(!menuView());
    }
};

// QTEST_MAIN creates the application and runs each private slot, calling init and cleanup around
// every test function and every data row.
QTEST_MAIN(HomeSessionTest)
#include "tst_homesession.moc"
