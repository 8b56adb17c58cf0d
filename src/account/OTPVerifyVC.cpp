/*
 * Builds the one-time password screen and sends the entered code on. Four digit fields take no
 * edits of their own: each edit goes through shouldChangeCharactersInRange, which writes the text
 * and moves focus between the fields. SubmitClick joins the digits and posts them with str_phone
 * and str_dial_code, which the opener must set, to "verifyOtp". On success the otp_id goes to
 * verified, which branches on StoreManager's global_register_forgot, set by the opening screen.
 * Each failure empties the four fields.
 */
#include "account/OTPVerifyVC.h"

#include "core/ui/AccountForm.h"
#include "account/ChangePwdVC.h"
#include "app/AppDelegate.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/store/StoreManager.h"
#include "core/ui/ScreenChrome.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "core/ui/SceneNavigation.h"
#include "platform/ui/TextFieldEditHook.h"
#include "platform/ui/Toast.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::Toast;

namespace {
// The log label given to both calls in this file.
const QString kLabel = QStringLiteral("Login Response String :%@");
}

void OTPVerifyVC::viewDidLoad()
{
    QWidget *root = view();
    QPushButton *back = nullptr;
    // The header hands its back button out through the pointer, so it can only be connected after
    // this call.
    ScreenChrome::makeHeader(root, QStringLiteral("Verify OTP"), &back);
    connect(back, &QPushButton::clicked, this, &OTPVerifyVC::BackClick);

    auto *hint = ScreenChrome::makeLabel(root, QStringLiteral("lbl_hint"));
    hint->setText(QStringLiteral("Enter the 4-digit code sent to your mobile number"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setGeometry(20, 90, 335, 44);

    // Pointers to the four members, so the loop fills txt_1 to txt_4 in order;
    // shouldChangeCharactersInRange relies on the same order.
    QLineEdit **digits[] = {&txt_1, &txt_2, &txt_3, &txt_4};
    for (int i = 0; i < 4; ++i) {
        // Boxes step 72 apart: x is 52, 124, 196 and 268, each 56 wide, leaving 16 between them.
        QWidget *box = AccountForm::makeBox(root, QStringLiteral("view_digit_%1").arg(i + 1),
                                            QRect(52 + i * 72, 150, 56, 56), AccountForm::kPillTag);
        QLineEdit *field = AccountForm::makeField(box, QStringLiteral("txt_%1").arg(i + 1), QString());
        field->setGeometry(0, 0, 56, 56);
        field->setAlignment(Qt::AlignCenter);
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        // The range arguments are dropped: the handler only needs the edited field and its new
        // text.
        platform::setShouldChangeCharacters(field, [this](QLineEdit *edited, int, int, const QString &replacement) {
            return shouldChangeCharactersInRange(edited, replacement);
        });
        connect(field, &QLineEdit::returnPressed, this, [this, field] { textFieldShouldReturn(field); });
        *digits[i] = field;
    }
    lbl_seconds = ScreenChrome::makeLabel(root, QStringLiteral("lbl_seconds"));
    lbl_seconds->setGeometry(20, 214, 335, 20);

    auto *change = AccountForm::makeButton(root, QStringLiteral("Change Number"), QStringLiteral("btn_change"),
                                           QRect(20, 240, 335, 30));
    change->setFlat(true);
    connect(change, &QPushButton::clicked, this, &OTPVerifyVC::ChangePhoneClick);
    auto *submit = AccountForm::makeMainButton(root, QStringLiteral("Submit"), QStringLiteral("btn_submit"),
                                               QRect(40, 290, 295, 48));
    connect(submit, &QPushButton::clicked, this, &OTPVerifyVC::SubmitClick);
    AccountForm::keepPillShapes(root);

    // A QPointer, so each later use checks it for null first.
    appDel = AppDelegate::shared();
}

void OTPVerifyVC::BackClick()
{
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

void OTPVerifyVC::ChangePhoneClick()
{
    // Changing the number means going back to the screen where it was typed.
    BackClick();
}

bool OTPVerifyVC::textFieldShouldReturn(QLineEdit *textField)
{
    textField->clearFocus();
    return true;
}

// A field not among the four is refused (index -1). Typed text replaces the field's whole content,
// so a pasted string lands whole in that field. Focus then moves on, capped at the last field:
// typing "7" into txt_2 (index 1) focuses txt_3, while typing into txt_4 keeps focus there. An
// empty replacement (a delete) clears the field and moves back one field, or just drops focus on
// txt_1.
bool OTPVerifyVC::shouldChangeCharactersInRange(QLineEdit *textField, const QString &string)
{
    const QList<QLineEdit *> fields{txt_1, txt_2, txt_3, txt_4};
    const int index = int(fields.indexOf(textField));
    if (index < 0)
        return false;
    if (!string.isEmpty()) {
        textField->setText(string);
        fields.at(qMin(index + 1, 3))->setFocus();
    } else {
        textField->setText(QString());
        if (index > 0)
            fields.at(index - 1)->setFocus();
        else
            textField->clearFocus();
    }
    // The text was already written above, so the field must not apply the edit again.
    return false;
}

void OTPVerifyVC::SubmitClick()
{
    // One empty field is enough to stop; nothing is sent.
    if (txt_1->text().isEmpty() || txt_2->text().isEmpty() || txt_3->text().isEmpty() || txt_4->text().isEmpty()) {
        Toast::show(view(), QStringLiteral("Please enter OTP to verify"), 1.0);
        return;
    }
    // Joined in field order: "1", "2", "3", "4" give "1234".
    const QString otp = txt_1->text() + txt_2->text() + txt_3->text() + txt_4->text();
    verifyOtp_HTTPConnaction(FormBody::build({{QStringLiteral("mobile_no"), str_phone},
                                              {QStringLiteral("otp"), otp},
                                              {QStringLiteral("dial_code"), str_dial_code}}));
}

void OTPVerifyVC::emptyDigits()
{
    for (QLineEdit *field : {txt_1, txt_2, txt_3, txt_4})
        field->setText(QString());
}

void OTPVerifyVC::verifyOtp_HTTPConnaction(const QString &body)
{
    // The overlay stays up into "updateMobile" on the phone-change road, so this screen hides it.
    BackendCall::post(view(), QStringLiteral("verifyOtp"), body)
        .label(kLabel)
        .overlay(BackendCall::OverlayHide::ByScreen)
        .onFailure([this](const BackendAnswer &) {
            // With OverlayHide::ByScreen the call leaves the overlay up, so the failure path hides
            // it itself.
            emptyDigits();
            platform::ProgressHUD::hide(view(), true);
        })
        .onSuccess([this](const BackendAnswer &answer) {
            // The otp_id is turned into text with platform::describe before it is passed on.
            verified(platform::describe(answer.data.toObject().value(QLatin1String("otp_id"))), answer.message);
        })
        .start();
}

void OTPVerifyVC::verified(const QString &otpId, const QString &message)
{
    StoreManager *store = StoreManager::shared();
    platform::NavigationController *navigation = navigationController();
    // "1" is set by RegisterVC before it pushes this screen. If the stack holds no RegisterVC,
    // only the overlay is hidden and the screen stays.
    if (store->global_register_forgot == QLatin1String("1")) {
        platform::ProgressHUD::hide(view(), true);
        if (!navigation)
            return;
        for (platform::ViewController *screen : navigation->viewControllers()) {
            if (screen->storyboardIdentifier() != sceneIdentifier<RegisterVC>())
                continue;
            Toast::show(view(), message, 0.1);
            // RegisterVC::viewWillAppear reads this "1" to mark the number verified, then resets
            // it.
            if (appDel)
                appDel->str_verify_or_not = QStringLiteral("1");
            // RegisterVC compares this number and dial code with its fields and sends them, with
            // the otp_id, on registering.
            store->global_mobile_register = str_phone;
            // The verification is of this number with this dial code: registration sends both.
            store->global_mobile_register_dial_code = str_dial_code;
            store->global_OTP_id = otpId;
            navigation->popToViewController(screen, true);
            return;
        }
    } else if (store->global_register_forgot == QLatin1String("2")) {
        platform::ProgressHUD::hide(view(), true);
        // "2" is the forgotten-password road: ChangePwdVC gets "forgot" as str_share and the
        // otp_id.
        pushScene<ChangePwdVC>(this, [&otpId](ChangePwdVC &changePassword) {
            changePassword.str_share = QStringLiteral("forgot");
            changePassword.str_otp_id = otpId;
        });
    } else {
        // Any other purpose is a phone change; the verifyOtp overlay is still up here.
        updateMobile_HTTPConnaction(FormBody::build({{QStringLiteral("otp_id"), otpId}}));
    }
}

void OTPVerifyVC::updateMobile_HTTPConnaction(const QString &body)
{
    // No new overlay is shown, because the verifyOtp one is still up; BeforeHandling is the
    // setting that takes it down.
    BackendCall::post(view(), QStringLiteral("updateMobile"), body)
        .label(kLabel)
        .showOverlay(false)
        .overlay(BackendCall::OverlayHide::BeforeHandling)
        .onFailure([this](const BackendAnswer &) { emptyDigits(); })
        .onSuccess([this](const BackendAnswer &) {
            platform::NavigationController *navigation = navigationController();
            if (!navigation)
                return;
            StoreManager *store = StoreManager::shared();
            // Pops to the bottom-most EditPersonalCardVC and leaves the new country code, dial
            // code and number in the store for it. With none in the stack, nothing happens.
            for (platform::ViewController *screen : navigation->viewControllers()) {
                if (screen->storyboardIdentifier() != sceneIdentifier<EditPersonalCardVC>())
                    continue;
                store->change_country_code = str_country_code;
                store->change_dial_code = str_dial_code;
                store->change_phone_no = str_phone;
                if (appDel)
                    appDel->str_verify_or_not = QStringLiteral("1");
                store->global_mobile_verify = true;
                navigation->popToViewController(screen, true);
                return;
            }
        })
        .start();
}
