/*
 * Builds the registration form and drives its phone check. Verify posts "sendOtp" and pushes
 * OTPVerifyVC, setting global_register_forgot to "1" so the code screen comes back here. The
 * verified number, dial code and otp_id come back through StoreManager, and
 * appDel->str_verify_or_not tells viewWillAppear a fresh verification arrived. setVerified keeps
 * global_mobile_verify and the Verify caption together. RegisterClick posts "register" only with
 * all fields filled, the number verified and the passwords equal; on success it clears the
 * verification state and goes back.
 */
#include "account/RegisterVC.h"

#include "core/ui/AccountForm.h"
#include "account/OTPVerifyVC.h"
#include "app/AppDelegate.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/store/StoreManager.h"
#include "core/ui/ScreenChrome.h"
#include "platform/services/PhoneNumberUtil.h"
#include "platform/ui/NavigationController.h"
#include "core/ui/SceneNavigation.h"
#include "platform/ui/Toast.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::Toast;

namespace {

// A 335×44 pill box at (20, y) named "view_" plus the field's name, with the field inset 15.
QLineEdit *fieldRow(QWidget *root, int y, const QString &name, const QString &placeholder)
{
    QWidget *box = AccountForm::makeBox(root, QStringLiteral("view_") + name, QRect(20, y, 335, 44), AccountForm::kPillTag);
    QLineEdit *field = AccountForm::makeField(box, name, placeholder);
    field->setGeometry(15, 0, 250, 44);
    return field;
}

} // namespace

void RegisterVC::viewDidLoad()
{
    QWidget *root = view();
    QPushButton *back = nullptr;
    ScreenChrome::makeHeader(root, QStringLiteral("Register"), &back);
    connect(back, &QPushButton::clicked, this, &RegisterVC::LoginClick);

    txt_name = fieldRow(root, 76, QStringLiteral("txt_name"), QStringLiteral("Full Name"));
    txt_email = fieldRow(root, 130, QStringLiteral("txt_email"), QStringLiteral("Email ID"));
    txt_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    QWidget *phoneBox = AccountForm::makeBox(root, QStringLiteral("view_phone"), QRect(20, 184, 335, 44), AccountForm::kPillTag);
    // The dial code box is 64 wide; the phone field starts just after it at x 74, with the Verify
    // button at the box's right end.
    const AccountForm::DialCodeBox dialCode = AccountForm::makeDialCodeBox(phoneBox, 64);
    txt_code = dialCode.field;
    connect(dialCode.button, &QPushButton::clicked, this, &RegisterVC::CountryCodeClick);
    txt_phone = AccountForm::makeField(phoneBox, QStringLiteral("txt_phone"), QStringLiteral("Mobile Number"));
    txt_phone->setGeometry(74, 0, 170, 44);
    txt_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    btn_verify = AccountForm::makeMainButton(phoneBox, QStringLiteral("Verify"), QStringLiteral("btn_verify"), QRect(248, 6, 80, 32));

    txt_password = fieldRow(root, 238, QStringLiteral("txt_password"), QStringLiteral("Password"));
    // Placed inside the password box built by fieldRow, reached as the field's parent.
    btn_eye = AccountForm::makeButton(txt_password->parentWidget(), QString(), QStringLiteral("btn_eye"), QRect(272, 7, 52, 30));
    txt_confirm_pwd = fieldRow(root, 292, QStringLiteral("txt_confirm_pwd"), QStringLiteral("Confirm Password"));
    btn_eye_1 = AccountForm::makeButton(txt_confirm_pwd->parentWidget(), QString(), QStringLiteral("btn_eye_1"), QRect(272, 7, 52, 30));
    for (QPushButton *eye : {btn_eye, btn_eye_1})
        eye->setFlat(true);

    auto *registerButton = AccountForm::makeMainButton(root, QStringLiteral("Register"), QStringLiteral("btn_register"),
                                                       QRect(40, 366, 295, 48));
    auto *login = AccountForm::makeButton(root, QStringLiteral("Already have an account? Sign In"),
                                          QStringLiteral("btn_signin"), QRect(40, 424, 295, 32));
    login->setFlat(true);
    // The country picker no road shows.
    view_hide = new QWidget(root);
    view_hide->setObjectName(QStringLiteral("view_hide"));

    connect(btn_verify, &QPushButton::clicked, this, &RegisterVC::VerifyMobileClick);
    connect(btn_eye, &QPushButton::clicked, this, &RegisterVC::EyeOpenCose);
    connect(btn_eye_1, &QPushButton::clicked, this, &RegisterVC::EyeOpenCoseConfirm);
    connect(registerButton, &QPushButton::clicked, this, &RegisterVC::RegisterClick);
    connect(login, &QPushButton::clicked, this, &RegisterVC::LoginClick);
    // The end-editing check's answer is not used here: both steps always run, in this order.
    for (QLineEdit *field : {txt_name, txt_email, txt_phone, txt_password, txt_confirm_pwd}) {
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            textFieldShouldEndEditing(field);
            textFieldDidEndEditing(field);
        });
        connect(field, &QLineEdit::returnPressed, this, [this, field] { textFieldShouldReturn(field); });
    }
    AccountForm::keepPillShapes(root);

    // Loading, in order.
    appDel = AppDelegate::shared();
    selected_id = 0;
    view_hide->hide();
    // VerifyMobileClick also refuses while the dial code field is empty.
    txt_phone->setEnabled(false);
    str_dial_code = QStringLiteral("");
    AccountForm::hidePassword(btn_eye, txt_password);
    AccountForm::hidePassword(btn_eye_1, txt_confirm_pwd);
    // The list is kept in the shared store, so it is fetched only when no screen has loaded it
    // yet.
    if (StoreManager::shared()->country_list.isEmpty())
        CountryList_HTTPConnaction();
}

void RegisterVC::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    if (appDel && appDel->str_verify_or_not != QLatin1String("0")) {
        appDel->str_verify_or_not = QStringLiteral("0");
        setVerified(true);
        txt_password->setFocus();
    } else {
        // Any return without fresh news (another country, say) undoes an earlier verification.
        setVerified(false);
    }
}

// The only place in this file that sets both the flag and the caption together.
void RegisterVC::setVerified(bool verified)
{
    StoreManager::shared()->global_mobile_verify = verified;
    btn_verify->setText(verified ? QStringLiteral("Verified") : QStringLiteral("Verify"));
}

void RegisterVC::FrameSetUp()
{
    AccountForm::FrameSetUp(view());
}

void RegisterVC::EyeOpenCose()
{
    AccountForm::EyeOpenCose(btn_eye, txt_password);
}

void RegisterVC::EyeOpenCoseConfirm()
{
    AccountForm::EyeOpenCose(btn_eye_1, txt_confirm_pwd);
}

void RegisterVC::CountryList_HTTPConnaction()
{
    AccountForm::CountryList_HTTPConnaction(view());
}

void RegisterVC::CountryCodeClick()
{
    AccountForm::CountryCodeClick(this, this);
}

void RegisterVC::SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country)
{
    // A country pick changes str_dial_code, which formHoldsTheVerifiedNumber compares.
    AccountForm::takeCountry(*country, txt_phone, txt_code, &str_selected_country_code, &str_dial_code);
}

void RegisterVC::LoginClick()
{
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

bool RegisterVC::textFieldShouldReturn(QLineEdit *textField)
{
    textField->clearFocus();
    return true;
}

bool RegisterVC::textFieldShouldEndEditing(QLineEdit *textField)
{
    // Only the e-mail field is checked, and the answer is always true.
    if (textField == txt_email)
        validateEmailWithString(textField->text(), textField);
    return true;
}

bool RegisterVC::validateEmailWithString(const QString &checkString, QLineEdit *textFields)
{
    // The callback passed here moves focus on to the phone field.
    return AccountForm::validateEmailWithString(checkString, textFields, txt_email, [this] { txt_phone->setFocus(); });
}

bool RegisterVC::formHoldsTheVerifiedNumber() const
{
    const StoreManager *store = StoreManager::shared();
    // Both parts must match: a verified 5551234 with +1 no longer counts once the country is
    // switched to +44.
    return txt_phone->text() == store->global_mobile_register && str_dial_code == store->global_mobile_register_dial_code;
}

void RegisterVC::textFieldDidEndEditing(QLineEdit *textField)
{
    // Focus runs name to e-mail and password to confirm; the e-mail step is left to the validation
    // callback.
    if (textField == txt_password) {
        txt_confirm_pwd->setFocus();
    } else if (textField == txt_name) {
        txt_email->setFocus();
    } else if (textField == txt_phone) {
        if (txt_phone->text().isEmpty()) {
            Toast::show(view(), QStringLiteral("Please enter phone number"), 0.1);
            return;
        }
        // On Error the text stays and only a message shows. Invalid also empties the field and
        // changes its placeholder, and only Valid goes on to the check below.
        switch (platform::PhoneNumberUtil::parse(txt_phone->text(), str_selected_country_code)) {
        case platform::PhoneNumberUtil::Parse::Error:
            Toast::show(view(), QStringLiteral("Invalid mobile number"), 0.1);
            return;
        case platform::PhoneNumberUtil::Parse::Invalid:
            txt_phone->setText(QString());
            txt_phone->setPlaceholderText(QStringLiteral("Enter valid phone number"));
            Toast::show(view(), QStringLiteral("Invalid phone number"), 0.1);
            return;
        case platform::PhoneNumberUtil::Parse::Valid:
            break;
        }
        // A verification counts for its number with its dial code only.
        setVerified(formHoldsTheVerifiedNumber());
        // Focus jumps ahead only when the typed pair is the verified one.
        if (StoreManager::shared()->global_mobile_verify)
            txt_password->setFocus();
    }
}

void RegisterVC::VerifyMobileClick()
{
    txt_phone->clearFocus();
    if (txt_code->text().isEmpty()) {
        Toast::show(view(), QStringLiteral("Please select country"), 0.1, 1.0);
        return;
    }
    if (txt_phone->text().isEmpty()) {
        Toast::show(view(), QStringLiteral("Please enter phone number"), 0.1, 1.0);
        return;
    }
    str_phone_number = txt_phone->text();
    SendOTP_HTTPConnaction(FormBody::build(
        {{QStringLiteral("mobile_no"), txt_phone->text()}, {QStringLiteral("dial_code"), str_dial_code}}));
}

void RegisterVC::SendOTP_HTTPConnaction(const QString &body)
{
    // No log label: the answer may carry the one-time password.
    BackendCall::post(view(), QStringLiteral("sendOtp"), body)
        .overlay(BackendCall::OverlayHide::AfterHandling)
        .onSuccess([this](const BackendAnswer &answer) {
            // The purpose "1" sends OTPVerifyVC back to this screen once the code is right.
            StoreManager::shared()->global_mobile_verify = false;
            StoreManager::shared()->global_register_forgot = QStringLiteral("1");
            Toast::show(view(), answer.message, 0.1, 1.0);
            // The code screen gets the dial code and number as typed now; no country code is
            // passed.
            pushScene<OTPVerifyVC>(this, [this](OTPVerifyVC &entry) {
                entry.str_dial_code = str_dial_code;
                entry.str_phone = txt_phone->text();
            });
        })
        .start();
}

void RegisterVC::RegisterClick()
{
    StoreManager *store = StoreManager::shared();
    const auto refuse = [this](const QString &text) { Toast::show(view(), text, 0.1); };
    if (txt_name->text().isEmpty() || txt_email->text().isEmpty() || txt_phone->text().isEmpty()
        || txt_password->text().isEmpty() || txt_confirm_pwd->text().isEmpty())
        return refuse(QStringLiteral("Please fill all details"));
    // The flag is set only through setVerified, from viewWillAppear or the phone check.
    if (!store->global_mobile_verify)
        return refuse(QStringLiteral("Mobile number not verified, please verify it."));
    if (txt_password->text() != txt_confirm_pwd->text())
        return refuse(QStringLiteral("Password mis-match"));
    // The number and dial code sent are the pair the otp_id was verified for.
    Register_HTTPConnaction(FormBody::build({{QStringLiteral("full_name"), txt_name->text()},
                                             {QStringLiteral("email"), txt_email->text()},
                                             {QStringLiteral("mobile"), store->global_mobile_register},
                                             {QStringLiteral("password"), txt_password->text()},
                                             {QStringLiteral("confirm_password"), txt_confirm_pwd->text()},
                                             {QStringLiteral("device_id"), store->DEVICE_ID},
                                             {QStringLiteral("device_type"), QStringLiteral("2")},
                                             {QStringLiteral("otp_id"), store->global_OTP_id},
                                             {QStringLiteral("dial_code"), store->global_mobile_register_dial_code}}));
}

void RegisterVC::Register_HTTPConnaction(const QString &body)
{
    // No log label: the answer carries the tokens.
    BackendCall::post(view(), QStringLiteral("register"), body)
        .overlay(BackendCall::OverlayHide::BeforeHandling)
        .onSuccess([this](const BackendAnswer &answer) {
            StoreManager *store = StoreManager::shared();
            // Cleared so a later registration cannot reuse this number or otp_id.
            store->global_mobile_verify = false;
            store->global_mobile_register = QStringLiteral("");
            store->global_mobile_register_dial_code = QStringLiteral("");
            store->global_OTP_id = QStringLiteral("");
            // In memory only: the user is not signed in until the sign-in screen.
            const QJsonObject data = answer.data.toObject();
            store->global_auth_key = data.value(QLatin1String("auth_key")).toString();
            store->global_refresh_token = data.value(QLatin1String("refresh_token")).toString();
            Toast::show(view(), answer.message, 0.1, 1.0);
            // Goes back to the screen below, the sign-in screen.
            LoginClick();
        })
        .start();
}
