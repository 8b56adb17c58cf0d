/*
 * Asks the backend for a one-time password to a mobile number, then opens the one-time password
 * entry screen. viewDidLoad builds the header, the number box and the button, and words them for
 * one of two modes chosen by str_type: a phone change or a forgotten password. SubmitClick checks
 * the country and the number, then sends either "sendOtp" through CHnageContactOTP_HTTPConnaction
 * or "generateOtp" through SendOTP_HTTPConnaction; both successes pass the backend message to
 * openEntry. Only the "generateOtp" body is kept, so that an UpdateToken notification carrying the
 * forgot tag can send it again.
 */
#include "account/ForgotVC.h"

#include "core/ui/AccountForm.h"
#include "account/OTPVerifyVC.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/net/RetryTags.h"
#include "core/store/StoreManager.h"
#include "core/ui/ScreenChrome.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "core/ui/SceneNavigation.h"
#include "platform/ui/Toast.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::Toast;

// The UpdateToken observation added in viewDidLoad goes with the screen.
ForgotVC::~ForgotVC()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ForgotVC::viewDidLoad()
{
    QWidget *root = view();
    ScreenChrome::makeHeader(root, QString(), &btn_back);
    btn_back->setObjectName(QStringLiteral("btn_back"));
    // The header gets an empty title, and the back button is widened to 220 so it can carry the
    // mode text set further down.
    btn_back->resize(220, btn_back->height());
    connect(btn_back, &QPushButton::clicked, this, &ForgotVC::BackClick);
    lbl_title_header = ScreenChrome::makeLabel(root, QStringLiteral("lbl_title_header"));
    lbl_title_header->setWordWrap(true);
    lbl_title_header->setAlignment(Qt::AlignCenter);
    lbl_title_header->setGeometry(20, 80, 335, 60);

    QWidget *numberBox = AccountForm::makeBox(root, QStringLiteral("view_phone"), QRect(20, 160, 335, 48), AccountForm::kPillTag);
    const AccountForm::DialCodeBox dialCode = AccountForm::makeDialCodeBox(numberBox, 80);
    txt_code = dialCode.field;
    connect(dialCode.button, &QPushButton::clicked, this, &ForgotVC::CountryCodeClick);
    txt_phone = AccountForm::makeField(numberBox, QStringLiteral("txt_phone"), QStringLiteral("Mobile Number"));
    txt_phone->setGeometry(95, 0, 230, 48);
    txt_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Validation runs when editing ends; Return only drops the focus.
    connect(txt_phone, &QLineEdit::editingFinished, this, [this] { textFieldDidEndEditing(txt_phone); });
    connect(txt_phone, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(txt_phone); });
    lbl_seconds = ScreenChrome::makeLabel(root, QStringLiteral("lbl_seconds"));
    lbl_seconds->setGeometry(20, 214, 335, 20);
    auto *submit = AccountForm::makeMainButton(root, QStringLiteral("Get OTP"), QStringLiteral("btn_submit"),
                                               QRect(40, 250, 295, 48));
    connect(submit, &QPushButton::clicked, this, &ForgotVC::SubmitClick);
    AccountForm::keepPillShapes(root);

    // Loading, in order.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const platform::Notification &notification) { UpdateTokenNotificationMethod(notification.object.toString()); });
    // The number field starts disabled; this screen's code never enables it directly, but it is
    // passed to takeCountry on each country choice.
    txt_phone->setEnabled(false);
    str_phone_number = QStringLiteral("");
    // str_type is read once, here at load, to pick the back-button text and the prompt.
    if (isPhoneChange()) {
        btn_back->setText(QStringLiteral("‹ Change Contact"));
        lbl_title_header->setText(QStringLiteral("Please enter your mobile number to get a OTP to Reset your Contact"));
    } else {
        btn_back->setText(QStringLiteral("‹ Forgot Password"));
        lbl_title_header->setText(
            QStringLiteral("Please enter your Registered Mobile number to get a OTP to Reset your Password"));
    }
    AccountForm::fetchCountriesWhenEmpty(view());
}

void ForgotVC::BackClick()
{
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

void ForgotVC::CountryCodeClick()
{
    AccountForm::CountryCodeClick(this, this);
}

void ForgotVC::SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country)
{
    // A search choice updates the selected country code, str_dial_code and both fields through
    // takeCountry.
    AccountForm::takeCountry(*country, txt_phone, txt_code, &str_selected_country_code, &str_dial_code);
}

void ForgotVC::PickerSelect_clickedIndexPath(int row)
{
    const auto &countries = StoreManager::shared()->country_list;
    // Rows outside the store's country list are ignored.
    if (row < 0 || row >= countries.size())
        return;
    // takeCountry writes the dial code into this copy, so a picker choice leaves str_dial_code as
    // it was; only a search choice changes it.
    QString unchangedDialCode = str_dial_code;
    AccountForm::takeCountry(*countries.at(row), txt_phone, txt_code, &str_selected_country_code, &unchangedDialCode);
}

bool ForgotVC::textFieldShouldReturn(QLineEdit *textField)
{
    textField->clearFocus();
    return true;
}

void ForgotVC::textFieldDidEndEditing(QLineEdit *textField)
{
    if (textField != txt_phone)
        return;
    bool told = false;
    // A passing number stays as typed. told reports whether the check showed its own message, so
    // the fallback toast never doubles it. A refused number is cleared either way.
    if (StoreManager::shared()->MobileNumberValidationDialCode(str_selected_country_code, txt_phone->text(), &told))
        return;
    if (!told)
        Toast::show(view(), QStringLiteral("Invalid mobile number"), 0.1);
    txt_phone->setText(QString());
}

void ForgotVC::SubmitClick()
{
    // The country is checked first, so an empty form gets the country message.
    if (txt_code->text().isEmpty()) {
        Toast::show(view(), QStringLiteral("Please select country"), 0.1, 1.0);
        return;
    }
    if (txt_phone->text().isEmpty()) {
        Toast::show(view(), QStringLiteral("Please enter phone number"), 0.1, 1.0);
        return;
    }
    if (isPhoneChange()) {
        // A phone change sends mobile_no, the dial code and the signed-in user's id taken from the
        // store, not str_customer_id.
        CHnageContactOTP_HTTPConnaction(FormBody::build({{QStringLiteral("mobile_no"), txt_phone->text()},
                                                         {QStringLiteral("dial_code"), str_dial_code},
                                                         {QStringLiteral("customer_id"), StoreManager::shared()->str_user_id}}));
    } else {
        // The forgot path names the number "mobile" and keeps the whole body for a resend after a
        // token refresh.
        m_generateOtpBody = FormBody::build(
            {{QStringLiteral("mobile"), txt_phone->text()}, {QStringLiteral("dial_code"), str_dial_code}});
        SendOTP_HTTPConnaction(m_generateOtpBody);
    }
}

void ForgotVC::openEntry(const QString &message)
{
    // The backend's message is shown before the entry screen is pushed.
    Toast::show(view(), message, 0.1, 1.0);
    // The entry screen gets the dial code, the country code and the number as it stands in the
    // field.
    pushScene<OTPVerifyVC>(this, [this](OTPVerifyVC &entry) {
        entry.str_dial_code = str_dial_code;
        entry.str_country_code = str_selected_country_code;
        entry.str_phone = txt_phone->text();
    });
}

void ForgotVC::SendOTP_HTTPConnaction(const QString &body)
{
    // No log label: the answer may carry the one-time password.
    BackendCall::post(view(), QStringLiteral("generateOtp"), body)
        .retryTag(RetryTags::forgot)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this](const BackendAnswer &answer) {
            // Marks the store with "3" for a phone change and "2" otherwise; the sendOtp path sets
            // "3" as well.
            StoreManager::shared()->global_register_forgot = isPhoneChange() ? QStringLiteral("3") : QStringLiteral("2");
            openEntry(answer.message);
        })
        .start();
}

void ForgotVC::CHnageContactOTP_HTTPConnaction(const QString &body)
{
    // This call has no retry tag, so a token refresh never resends it, and its body is not kept.
    BackendCall::post(view(), QStringLiteral("sendOtp"), body)
        .overlay(BackendCall::OverlayHide::AfterHandling)
        .onSuccess([this](const BackendAnswer &answer) {
            // Before the entry opens, the mobile-verified flag is cleared and the same "3" mark
            // that generateOtp's phone-change branch uses is set.
            StoreManager::shared()->global_mobile_verify = false;
            StoreManager::shared()->global_register_forgot = QStringLiteral("3");
            openEntry(answer.message);
        })
        .start();
}

// Any other tag is ignored, and so is the forgot tag while no generateOtp body has been stored
// yet.
void ForgotVC::UpdateTokenNotificationMethod(const QString &tag)
{
    // The retry sends what the first try sent: the number and its dial code apart.
    if (tag == RetryTags::forgot && !m_generateOtpBody.isEmpty())
        SendOTP_HTTPConnaction(m_generateOtpBody);
}
