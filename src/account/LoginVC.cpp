/*
 * Signs a user in with a mobile number or e-mail and a password, or through Facebook, and sets up
 * the session from the answer. buildLayout makes the controls, viewDidLoad starts in phone mode,
 * and ChangePhoneOrEmail switches between the modes, tracked in email_phone_id (0 for phone, 1 for
 * e-mail). Both sign-in routes build a "login" form body and end in Login_HTTPConnaction, whose
 * success hands the answer data to signedIn. signedIn stores the tokens, the profile and the user
 * record, starts location, push and the live channel, then opens the home screen. Register, forgot
 * password and skip each push their own scene.
 */
#include "account/LoginVC.h"

#include "core/ui/AccountForm.h"
#include "core/ui/SearchVC.h"
#include "app/AppDelegate.h"
#include "core/location/QmMapLocations.h"
#include "core/net/BackendCall.h"
#include "core/net/BackendSettings.h"
#include "core/net/FormBody.h"
#include "core/net/QmRemoveNull.h"
#include "core/store/StoreManager.h"
#include "core/store/UserRecord.h"
#include "core/ui/LayoutConstraint.h"
#include "core/ui/NamedImage.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/foundation/DebugLog.h"
#include "platform/services/FBGraphRequest.h"
#include "platform/services/FBLoginManager.h"
#include "platform/services/FacebookLoginKit.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/storage/SecureStore.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::describe;
using platform::Toast;
using AccountForm::kPillTag;
using AccountForm::makeBox;
using AccountForm::makeButton;
using AccountForm::makeField;

namespace {

// The two mode buttons carry these tags; Email_Phone_Click passes the tag straight to
// ChangePhoneOrEmail, which treats 0 as phone and any other value as e-mail.
constexpr int kPhoneModeTag = 0;
constexpr int kEmailModeTag = 1;
// Width of the dial-code box in phone mode, restored through the layout constraint whenever phone
// mode is chosen.
constexpr double kDialCodeWidth = 80;
// Name of the notification observed after a sign-in and removed in the destructor.
const QString kGeoUpdateLocation = QStringLiteral("GeoUpdateLocation");
// Fields asked of the Facebook graph for the signed-in person; getFBResult reads email, name and
// id from the answer.
const QString kFacebookFields = QStringLiteral("id, name, first_name, last_name, picture.type(large), email");

} // namespace

// Both named observers are removed before the screen goes.
LoginVC::~LoginVC()
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this, kGeoUpdateLocation);
    center.removeObserver(this, QStringLiteral("NotificationData"));
}

void LoginVC::buildLayout()
{
    QWidget *root = view();
    auto *title = ScreenChrome::makeLabel(root, QStringLiteral("lbl_title"), 22, true);
    title->setText(QStringLiteral("Sign In"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(20, 70, 335, 40);

    btn_phone = makeButton(root, QStringLiteral(" Mobile Number"), QStringLiteral("btn_phone"), QRect(30, 135, 150, 30));
    btn_email = makeButton(root, QStringLiteral(" Email ID"), QStringLiteral("btn_email"), QRect(195, 135, 150, 30));
    for (QPushButton *mode : {btn_phone, btn_email}) {
        mode->setFlat(true);
        // Each lambda captures its own button, so one slot serves both modes; the tag it reads is
        // set just below, before any click can come.
        connect(mode, &QPushButton::clicked, this, [this, mode] { Email_Phone_Click(mode); });
    }
    platform::setTag(btn_phone, kPhoneModeTag);
    platform::setTag(btn_email, kEmailModeTag);

    view_userName = makeBox(root, QStringLiteral("view_userName"), QRect(20, 185, 335, 48), kPillTag);
    // Changing the constraint's constant resizes the dial-code box through the connection below;
    // ChangePhoneOrEmail sets it to 0 for e-mail and back to 80 for phone.
    dialCodeView_W_constarints = new LayoutConstraint(kDialCodeWidth, this);
    const AccountForm::DialCodeBox dialCode = AccountForm::makeDialCodeBox(view_userName, 80);
    view_code = dialCode.box;
    connect(dialCodeView_W_constarints, &LayoutConstraint::constantChanged, view_code,
            [this](double width) { view_code->resize(int(width), view_code->height()); });
    txt_code = dialCode.field;
    connect(dialCode.button, &QPushButton::clicked, this, &LoginVC::Country_Code_Click);
    txt_username = makeField(view_userName, QStringLiteral("txt_username"), QString());
    txt_username->setGeometry(100, 0, 245, 48);
    connect(txt_username, &QLineEdit::editingFinished, this, [this] { textFieldDidEndEditing(txt_username); });
    connect(txt_username, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(txt_username); });

    auto *passwordBox = makeBox(root, QStringLiteral("view_password"), QRect(20, 249, 335, 48), kPillTag);
    txt_password = makeField(passwordBox, QStringLiteral("txt_password"), QStringLiteral("Password"));
    txt_password->setGeometry(15, 0, 250, 48);
    connect(txt_password, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(txt_password); });
    btn_eye = makeButton(passwordBox, QString(), QStringLiteral("btn_eye"), QRect(272, 9, 52, 30));
    btn_eye->setFlat(true);
    connect(btn_eye, &QPushButton::clicked, this, &LoginVC::EyeOpenCose);

    auto *forgot = makeButton(root, QStringLiteral("Forgot Password?"), QStringLiteral("btn_forgot"), QRect(205, 305, 150, 28));
    forgot->setFlat(true);
    connect(forgot, &QPushButton::clicked, this, &LoginVC::ForgotClick);

    auto *login = makeButton(root, QStringLiteral("Sign In"), QStringLiteral("btn_login"), QRect(40, 350, 295, 48));
    login->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border: none; "
                                        "border-radius: 24px; }")
                             .arg(QLatin1String(ScreenChrome::kAccent)));
    connect(login, &QPushButton::clicked, this, &LoginVC::LoginClick);

    auto *orLabel = ScreenChrome::makeLabel(root, QStringLiteral("lbl_or"));
    orLabel->setText(QStringLiteral("or"));
    orLabel->setAlignment(Qt::AlignCenter);
    orLabel->setGeometry(20, 408, 335, 20);

    auto *facebook = makeButton(root, QStringLiteral("Continue with Facebook"), QStringLiteral("btn_facebook"),
                                QRect(40, 438, 295, 48));
    facebook->setStyleSheet(QStringLiteral("QPushButton { background: #3b5998; color: white; font-weight: bold; "
                                           "border: none; border-radius: 24px; }"));
    connect(facebook, &QPushButton::clicked, this, &LoginVC::FacebookLoginClick);

    btn_gplus = makeButton(root, QStringLiteral("Google+"), QStringLiteral("btn_gplus"), QRect(40, 496, 295, 48));
    connect(btn_gplus, &QPushButton::clicked, this, &LoginVC::GooglePlusLoginClick);

    auto *registerButton = makeButton(root, QStringLiteral("Don't have an account? Register"),
                                      QStringLiteral("btn_register"), QRect(40, 580, 295, 32));
    registerButton->setFlat(true);
    connect(registerButton, &QPushButton::clicked, this, &LoginVC::RegisterClick);

    btn_skip = makeButton(root, QStringLiteral("Skip"), QStringLiteral("btn_skip"), QRect(295, 20, 60, 30));
    connect(btn_skip, &QPushButton::clicked, this, &LoginVC::SkipLoginClick);

    // The filter on the root view lets eventFilter rerun FrameSetUp on every resize and show.
    root->installEventFilter(this);
}

void LoginVC::viewDidLoad()
{
    // The layout comes first because every step below uses the controls it creates.
    buildLayout();
    appDel = AppDelegate::shared();
    defaults = &platform::UserDefaults::standard();
    btn_gplus->hide();
    str_dial_code = QStringLiteral("");
    login_type_id = 0;
    txt_code->setPlaceholderText(QStringLiteral("Code"));
    txt_code->setText(QStringLiteral(""));
    str_country_code = QStringLiteral("");
    assignShdowOpacity(0.0, QSizeF(0.0, 0.0), QColor(Qt::transparent), 0.0, 15.0, QColor(Qt::lightGray), 1.0, btn_skip);
    email_phone_id = 0;
    // The screen always opens in phone mode, with the dial-code box shown.
    ChangePhoneOrEmail(0);
    AccountForm::hidePassword(btn_eye, txt_password);
    btn_skip->hide();
    FrameSetUp();
}

void LoginVC::viewDidAppear(bool animated)
{
    Q_UNUSED(animated)
    // On arrival the focus goes where the user types first.
    if (m_focusPlaced)
        return;
    // Setting the flag limits this to the first appearance, so coming back from another screen
    // does not move the focus again.
    m_focusPlaced = true;
    txt_username->setFocus();
}

bool LoginVC::eventFilter(QObject *watched, QEvent *event)
{
    // Only the root view's resize and show events trigger the layout; every event still goes on to
    // the base class, whose answer is returned.
    if (watched == view() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        FrameSetUp(); // the layout pass
    return platform::ViewController::eventFilter(watched, event);
}

void LoginVC::FrameSetUp()
{
    AccountForm::FrameSetUp(view());
}

void LoginVC::ChangePhoneOrEmail(int mode)
{
    if (mode == 0) {
        // The dial-code box gets back the width that e-mail mode took, or no country could be
        // chosen after a switch to e-mail and back.
        dialCodeView_W_constarints->setConstant(kDialCodeWidth);
        txt_username->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // The field sits after the code box. With an 80-wide code field that is x 100, as in
        // buildLayout, and a 335-wide box leaves a width of 245 for the number.
        txt_username->setGeometry(txt_code->width() + 20, txt_username->y(), view_userName->width() - 90,
                                  txt_username->height());
        view_code->show();
        email_phone_id = 0;
        setButtonImage(btn_phone, QStringLiteral("radio"));
        setButtonImage(btn_email, QStringLiteral("untick_grey"));
        txt_username->setPlaceholderText(QStringLiteral("Mobile Number"));
    } else {
        // The switch to e-mail clears what was typed; the switch back to phone does not.
        txt_username->setText(QString());
        txt_username->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        dialCodeView_W_constarints->setConstant(0);
        view_code->hide();
        email_phone_id = 1;
        setButtonImage(btn_email, QStringLiteral("radio"));
        setButtonImage(btn_phone, QStringLiteral("untick_grey"));
        txt_username->setPlaceholderText(QStringLiteral("Email ID"));
        // Without the code box the field spans the box less 15 on each side, so 335 becomes 305.
        txt_username->setGeometry(15, txt_username->y(), view_userName->width() - 30, txt_username->height());
    }
}

void LoginVC::Email_Phone_Click(QPushButton *sender)
{
    ChangePhoneOrEmail(platform::tagOf(sender));
}

void LoginVC::Country_Code_Click()
{
    pushScene<SearchVC>(this, [this](SearchVC &search) { search.setDelegates(this); });
}

void LoginVC::SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country)
{
    txt_username->setEnabled(true);
    txt_username->setFocus();
    // The field shows the code with a plus, for example phonecode "44" shows "+44", while
    // str_dial_code keeps the bare digits sent in the body.
    txt_code->setText(QStringLiteral("+%1").arg(country->phonecode));
    str_dial_code = country->phonecode;
    str_country_code = country->iso;
    // A number typed before the country was known is checked now that it is.
    if (email_phone_id != 1 && !txt_username->text().isEmpty())
        checkMobileNumber();
}

void LoginVC::EyeOpenCose()
{
    AccountForm::EyeOpenCose(btn_eye, txt_password);
}

bool LoginVC::textFieldShouldReturn(QLineEdit *textField)
{
    textField->clearFocus();
    return true;
}

void LoginVC::textFieldDidEndEditing(QLineEdit *textField)
{
    if (textField != txt_username)
        return;
    if (email_phone_id != 1) {
        // Without a country the number cannot be read yet: it waits for the country's choice.
        if (!str_country_code.isEmpty())
            checkMobileNumber();
    } else {
        // E-mail mode validates the text each time editing ends, handing the validator the field
        // itself.
        validateEmailWithString(textField->text(), textField);
    }
}

void LoginVC::checkMobileNumber()
{
    bool told = false;
    if (StoreManager::shared()->MobileNumberValidationDialCode(str_country_code, txt_username->text(), &told))
        return;
    // One refusal, one toast: the check may have said it already.
    if (!told)
        Toast::show(view(), QStringLiteral("Invalid mobile number"), 0.1);
    // A refused number is cleared, whichever message was shown.
    txt_username->setText(QString());
}

bool LoginVC::validateEmailWithString(const QString &checkString, QLineEdit *textFields)
{
    // Besides the text and its field, the shared validator gets the username field and a callback
    // that moves the focus to the password.
    return AccountForm::validateEmailWithString(checkString, textFields, txt_username, [this] { txt_password->setFocus(); });
}

QString LoginVC::passwordBody(const QString &dialCode) const
{
    // A password sign-in sends login_type "1" (Facebook sends "2") and device_type "2". Apart from
    // the typed texts, only the dial code varies between calls.
    return FormBody::build({{QStringLiteral("user_name"), txt_username->text()},
                            {QStringLiteral("password"), txt_password->text()},
                            {QStringLiteral("login_type"), QStringLiteral("1")},
                            {QStringLiteral("device_id"), StoreManager::shared()->DEVICE_ID},
                            {QStringLiteral("device_type"), QStringLiteral("2")},
                            {QStringLiteral("dial_code"), dialCode}});
}

void LoginVC::LoginClick()
{
    const bool filled = !txt_username->text().isEmpty() && !txt_password->text().isEmpty();
    // E-mail mode needs no country and sends an empty dial code. Phone mode checks the country
    // before the fill check, so an unfilled form without a country gets the country message.
    if (email_phone_id == 1) {
        if (filled)
            Login_HTTPConnaction(passwordBody(QString()));
        else
            Toast::show(view(), QStringLiteral("Please fill all details"), 1.0);
        return;
    }
    if (txt_code->text().isEmpty()) {
        Toast::show(view(), QStringLiteral("Please select country"), 1.0);
        return;
    }
    if (filled) {
        // login_type_id is reset to 0 only here; the e-mail path leaves it as it was, and a
        // Facebook sign-in sets it to 1.
        login_type_id = 0;
        Login_HTTPConnaction(passwordBody(str_dial_code));
    } else {
        Toast::show(view(), QStringLiteral("Please fill all details"), 1.0);
    }
}

void LoginVC::FacebookLoginClick()
{
    platform::FacebookLoginKit &kit = platform::FacebookLoginKit::shared();
    // The settings are handed to the kit before the app-id check, so the kit holds the current
    // values even when the login stops there.
    kit.setSettings({BackendSettings::facebookAppId(), BackendSettings::facebookAuthorizeUrl(),
                     BackendSettings::facebookTokenUrl(), BackendSettings::facebookGraphBase()});
    if (BackendSettings::facebookAppId().isEmpty()) {
        Toast::show(view(), QStringLiteral("Facebook Login is not available in this version of the app"), 0.1);
        return;
    }
    const QString settingsError = kit.settingsError();
    if (!settingsError.isEmpty()) {
        Toast::show(view(), settingsError, 0.1);
        return;
    }
    // The manager is parented to this screen and released with deleteLater in its own callback,
    // once the result is in.
    auto *login = new platform::FBLoginManager(this);
    login->setLoginBehavior(platform::FBLoginManager::LoginBehavior::Web);
    login->logInWithReadPermissions(
        {QStringLiteral("public_profile"), QStringLiteral("email")}, this,
        [this, login](const platform::FBLoginManagerLoginResult &result, const QString &error) {
            login->deleteLater();
            // An error, a cancel or a missing e-mail permission ends the attempt with no message;
            // only a grant that includes e-mail goes on to the graph request.
            if (!error.isEmpty() || result.isCancelled || !result.grantedPermissions.contains(QStringLiteral("email")))
                return;
            getFBResult();
        });
}

void LoginVC::getFBResult()
{
    platform::FacebookLoginKit &kit = platform::FacebookLoginKit::shared();
    // Without an access token there is nothing to query the graph with, so nothing happens.
    if (!kit.currentAccessToken())
        return;
    // The graph answer may arrive after the screen is gone, and the guarded pointer turns that
    // case into a no-op.
    QPointer<LoginVC> self(this);
    platform::FBGraphRequest(QStringLiteral("me"), {{QStringLiteral("fields"), kFacebookFields}})
        .startWithCompletionHandler([self](const QJsonValue &result, const QString &error) {
            if (!self || !error.isEmpty())
                return;
            platform::FacebookLoginKit &kit = platform::FacebookLoginKit::shared();
            // The backend checks the identity with the provider's token, so it goes along.
            const QString accessToken = kit.currentAccessToken() ? kit.currentAccessToken()->tokenString : QString();
            // The token is cleared from the kit once it has been read, so it goes on only in this
            // body.
            kit.setCurrentAccessToken(std::nullopt);
            const QJsonObject profile = result.toObject();
            platform::DebugLog::log(
                [&profile] { return QStringLiteral("fb user info : %1").arg(platform::DebugLog::describe(profile)); });
            self->login_type_id = 1;
            // A Facebook sign-in sends the profile e-mail as user_name, an empty password and dial
            // code, login_type "2", and the profile id and token for the backend to check.
            const QString body = FormBody::build({
                {QStringLiteral("user_name"), describe(profile.value(QLatin1String("email")))},
                {QStringLiteral("password"), QStringLiteral("")},
                {QStringLiteral("login_type"), QStringLiteral("2")},
                {QStringLiteral("device_id"), StoreManager::shared()->DEVICE_ID},
                {QStringLiteral("device_type"), QStringLiteral("2")},
                {QStringLiteral("dial_code"), QStringLiteral("")},
                {QStringLiteral("full_name"), describe(profile.value(QLatin1String("name")))},
                {QStringLiteral("login_id"), describe(profile.value(QLatin1String("id")))},
                {QStringLiteral("access_token"), accessToken},
            });
            // The call goes through self because this lambda outlives the call that created it.
            self->Login_HTTPConnaction(body);
        });
}

// Only a success is handled here, by passing the answer's data object to signedIn.
void LoginVC::Login_HTTPConnaction(const QString &body)
{
    // No log label: the answer carries the tokens. No retry tag: the sign-in never refreshes.
    BackendCall::post(view(), QStringLiteral("login"), body)
        .overlay(BackendCall::OverlayHide::BeforeHandling)
        .onSuccess([this](const BackendAnswer &answer) { signedIn(answer.data.toObject()); })
        .start();
}

void LoginVC::signedIn(const QJsonObject &data)
{
    // A success without both tokens is no session: storing it would sign in a user whose every
    // request fails. Nothing is kept.
    const QString accessToken = data.value(QLatin1String("auth_key")).toString();
    // Both tokens come from the raw data, before any scrubbing.
    const QString refreshToken = data.value(QLatin1String("refresh_token")).toString();
    if (accessToken.isEmpty() || refreshToken.isEmpty()) {
        Toast::show(view(), QStringLiteral("Sign-in failed: the server did not start a session. Please try again."), 0.1);
        return;
    }
    StoreManager *store = StoreManager::shared();
    // 1–2.
    const QJsonObject scrubbed = QmRemoveNull::sharedInstance().filterNullsDictionary(data, true);
    // The profile is built from the copy scrubbed with the empty flag set, while the step 6 record
    // is built from the unscrubbed data.
    store->userProfile(scrubbed);
    // 3–4.
    store->global_auth_key = accessToken;
    store->global_refresh_token = refreshToken;
    // Both tokens go to the secure store as well as to the in-memory session.
    platform::SecureStore::shared().setString(store->global_refresh_token, QStringLiteral("refresh_token"));
    platform::SecureStore::shared().setString(store->global_auth_key, QStringLiteral("auth_key"));
    // 5.
    store->set_default_profile = int(platform::integerValue(scrubbed.value(QLatin1String("default_profile"))));
    // 6. The record never holds the tokens, nor anything else secret the answer echoes.
    const QJsonObject record = userRecordFromAnswerData(data);
    defaults->setDictionary(record, QStringLiteral("userDetails"));
    defaults->synchronize();
    // 7.
    const QString customerId = describe(record.value(QLatin1String("customer_id")));
    // appDel may be null; the store gets the customer id either way, as text whatever JSON type
    // the answer used.
    if (appDel)
        appDel->str_user_id = customerId;
    store->str_user_id = customerId;
    // 8–9.
    QmMapLocations::sharedInstance()->LocationGettingPermission();
    // The observer is added on each successful sign-in, and it routes location updates to the app
    // delegate through locationNotification.
    platform::NotificationCenter::defaultCenter().addObserver(this, kGeoUpdateLocation,
                                                              [this](const platform::Notification &) { locationNotification(); });
    // 10–11.
    if (appDel) {
        appDel->registerForRemoteNotificationsMethod();
        // Push registration comes before the live-channel connection, and both happen only when
        // there is an app delegate.
        appDel->connectWebSocket();
    }
    // 12.
    pushScene<HomeVC>(this);
}

void LoginVC::RegisterClick()
{
    // The store's registration flags are reset before the register screen opens.
    StoreManager::shared()->global_mobile_verify = false;
    StoreManager::shared()->global_mobile_register = QStringLiteral("");
    pushScene<RegisterVC>(this);
}

void LoginVC::ForgotClick()
{
    pushScene<ForgotVC>(this);
}

void LoginVC::SkipLoginClick()
{
    // Skipping opens the home screen without touching the session or the store.
    pushScene<HomeVC>(this);
}

void LoginVC::locationNotification()
{
    // Forwards only when an app delegate was found at load.
    if (appDel)
        appDel->locationNotification();
}
