// The home screen as the side menu's delegate: the menu's destinations, the default-card panel,
// logout, the end of an expired session and the retries after a token refresh.
#include "home/HomeVC.h"

#include "app/AppDelegate.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "core/ui/RemoveFromSuperview.h"
#include "core/ui/SceneNavigation.h"
#include "platform/ui/AlertController.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/NavigationController.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QHash>
#include <QPushButton>

using namespace platform;

namespace {

// Wraps the pushScene template in a plain function, so every menu destination fits the same
// function-pointer table.
template <class Scene>
void pushFromMenu(ViewController *from)
{
    pushScene<Scene>(from);
}

} // namespace

void HomeVC::sliderMenu_clickedIndexPath(const QString &indexPath)
{
    // Every row first closes the menu.
    appDel->sliderHide = false;
    appDel->menuButton();

    // Built once on the first call. Rows "6", "7" and "11" need more than a push and are handled
    // below; any other key only closes the menu.
    static const QHash<QString, void (*)(ViewController *)> kPushed = {
        {QStringLiteral("1"), pushFromMenu<RequestsListVC>}, {QStringLiteral("2"), pushFromMenu<ClearLinkVC>},
        {QStringLiteral("3"), pushFromMenu<SharedConnectsVC>}, {QStringLiteral("4"), pushFromMenu<BusinessCardVC>},
        {QStringLiteral("5"), pushFromMenu<FriendlyCardVC>},  {QStringLiteral("8"), pushFromMenu<FAQVc>},
        {QStringLiteral("9"), pushFromMenu<AboutUsVC>},       {QStringLiteral("10"), pushFromMenu<ContactUsVC>},
    };
    if (kPushed.contains(indexPath)) {
        kPushed.value(indexPath)(this);
    } else if (indexPath == QLatin1String("6")) {
        GetDefaultProfile_HTTPConnaction(QStringLiteral(""));
    } else if (indexPath == QLatin1String("7")) {
        // A user who already has a password gets the update screen. Otherwise the set-password
        // screen opens with str_share "set".
        if (StoreManager::shared()->setPassword_Yes_No) {
            pushScene<UpdatePasswordVC>(this);
        } else {
            pushScene<ChangePwdVC>(this, [](ViewController &setPassword) {
                setPassword.setProperty("str_share", QStringLiteral("set"));
            });
        }
    } else if (indexPath == QLatin1String("11")) {
        LogOut_HTTPConnaction(QStringLiteral(""));
    }
}

// --- The default card ----------------------------------------------------------------------

void HomeVC::GetDefaultProfile_HTTPConnaction(const QString &unused)
{
    Q_UNUSED(unused)
    BackendCall::get(view(), QStringLiteral("getDefaultprofile"))
        .label(QStringLiteral("Default Response Dict :%@"))
        .retryTag(RetryTags::getDefaultprofile)
        .overlay(BackendCall::OverlayHide::BeforeHandling)
        .onSuccess([this](const BackendAnswer &answer) {
            // The panel appears only once the backend answered. It is raised so it draws above the
            // chooser backdrop.
            view_default_profile->show();
            view_default_profile->raise();
            // Any default_profile other than 1 or 2, including a missing one read as 0, marks
            // "Both".
            showDefaultChoice(int(integerValue(answer.data.toObject().value(QLatin1String("default_profile")))));
        })
        .start();
}

// Clears all three marks before setting one, so exactly one radio is marked. default_variation_id
// always matches the mark, so Submit sends what is shown; e.g. 7 marks Both and stores 3.
void HomeVC::showDefaultChoice(int variation)
{
    for (QPushButton *radio : {btn_default_friendly, btn_default_business, btn_default_both})
        setButtonImage(radio, QStringLiteral("untick_grey"));
    if (variation == 1) {
        default_variation_id = 1;
        setButtonImage(btn_default_friendly, QStringLiteral("radio"));
    } else if (variation == 2) {
        default_variation_id = 2;
        setButtonImage(btn_default_business, QStringLiteral("radio"));
    } else {
        default_variation_id = 3;
        setButtonImage(btn_default_both, QStringLiteral("radio"));
    }
}

void HomeVC::select_default_profile(QAbstractButton *sender)
{
    showDefaultChoice(tagOf(sender));
}

void HomeVC::submit_default_profile()
{
    // The body is kept in str_default_profile_json so that a retry after a token refresh resends
    // the same choice.
    str_default_profile_json = FormBody::build({{QStringLiteral("default_profile"), QString::number(default_variation_id)}});
    SubmitDefaultProfile_HTTPConnaction(str_default_profile_json);
}

void HomeVC::SubmitDefaultProfile_HTTPConnaction(const QString &body)
{
    BackendCall::post(view(), QStringLiteral("setDefaultprofile"), body)
        .label(QStringLiteral("Default Response Dict :%@"))
        .retryTag(RetryTags::setDefaultprofile)
        .overlay(BackendCall::OverlayHide::BeforeHandling)
        .onSuccess([this](const BackendAnswer &) {
            // The panel stays open and nothing local changes unless the backend accepted the
            // choice.
            view_default_profile->hide();
            // The next share sends the card chosen here, also after the next appearance, which
            // reads the stored user record again.
            StoreManager::shared()->set_default_profile = default_variation_id;
            default_profile_id = default_variation_id;
            // Only an existing stored record is updated; none is created here.
            if (defaults->hasObjectForKey(QStringLiteral("userDetails"))) {
                QJsonObject record = defaults->dictionaryForKey(QStringLiteral("userDetails"));
                record.insert(QStringLiteral("default_profile"), default_variation_id);
                defaults->setDictionary(record, QStringLiteral("userDetails"));
            }
        })
        .start();
}

// --- Logout and the end of the session -----------------------------------------------------

void HomeVC::LogOut_HTTPConnaction(const QString &body)
{
    // The local sign-out happens only after the backend confirmed the logout.
    BackendCall::post(view(), QStringLiteral("logout"), body)
        .label(QStringLiteral("Logout Response Dict :%@"))
        .retryTag(RetryTags::LogoutClass)
        .overlay(BackendCall::OverlayHide::BeforeHandling)
        .onSuccess([this](const BackendAnswer &) { localSignOut(); })
        .start();
}

void HomeVC::TokenExpiredLogin()
{
    // One alert however many refreshes are refused; its action dies with this screen.
    if (m_expiryAlert)
        return;
    auto *alert = new AlertController(QStringLiteral("Alert"),
                                      QStringLiteral("Your session has been expired, please login again to proceed"));
    // A guarded pointer lets a late tap on Yes do nothing once this screen is gone.
    QPointer<HomeVC> self(this);
    alert->addAction(QStringLiteral("Yes"), AlertController::ActionStyle::Default, [self] {
        if (self)
            self->localSignOut();
    });
    // Stored before presenting, so a second call during the presentation already sees the alert
    // and returns.
    m_expiryAlert = alert;
    presentViewController(alert, true);
}

void HomeVC::localSignOut()
{
    // 1–2.
    appDel->stopSocket();
    defaults->removeObjectForKey(QStringLiteral("userDetails"));

    // 3–4. Nothing of this user's requests and connections stays for the next one, nor the
    // request overlay over the sign-in screen.
    StoreManager *store = StoreManager::shared();
    store->global_requests_list.clear();
    store->Requests_list.clear();
    store->Connections_list.clear();
    // The overlay is removed only if its controller exists and its view has been loaded.
    if (appDel->req_pop_vc && appDel->req_pop_vc->isViewLoaded())
        removeFromSuperview(appDel->req_pop_vc->view());
    store->global_auth_key = QStringLiteral("");
    store->global_refresh_token = QStringLiteral("");
    store->global_OTP_id = QStringLiteral("");
    store->global_mobile_verify = false;
    store->global_mobile_register = QStringLiteral("");
    store->global_register_forgot = QStringLiteral("");
    store->str_user_id = QStringLiteral("");
    store->global_personal_image = QStringLiteral("");
    store->global_business_image = QStringLiteral("");

    // 5.
    SecureStore::shared().setString(QStringLiteral(""), QStringLiteral("refresh_token"));
    SecureStore::shared().setString(QStringLiteral(""), QStringLiteral("auth_key"));
    defaults->setString(QStringLiteral(""), QStringLiteral("UserPersonalImage"));
    defaults->setString(QStringLiteral(""), QStringLiteral("UserBusinessImage"));
    defaults->synchronize();

    // 6. The old stack, this screen with it, is released. The menu goes with it, so the next home
    // screen's menu starts hidden, even when this one was open.
    appDel->sliderHide = true;
    // A new navigation stack rooted at the sign-in scene, with its bar hidden, replaces the
    // window's root.
    auto *navigation = new NavigationController(instantiateScene<LoginVC>());
    navigation->setNavigationBarHidden(true);
    appDel->window()->setRootViewController(navigation);
}

void HomeVC::UpdateTokenNotificationMethod(const QString &tag)
{
    // Reruns the call that matches the retry tag, and the saved body for setDefaultprofile.
    // Unknown tags are ignored.
    if (tag == RetryTags::LogoutClass)
        LogOut_HTTPConnaction(QStringLiteral(""));
    else if (tag == RetryTags::getDefaultprofile)
        GetDefaultProfile_HTTPConnaction(QStringLiteral(""));
    else if (tag == RetryTags::setDefaultprofile)
        SubmitDefaultProfile_HTTPConnaction(str_default_profile_json);
}
