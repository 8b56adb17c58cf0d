/*
 * Sets or resets a password. viewDidLoad builds the header, two password rows with their eye
 * toggles and a Submit button. SubmitClick checks the two entries, and
 * updatePassword_HTTPConnaction then posts them as a form body. Every branch turns on isForgot,
 * which tests for the str_share value "forgot": it picks the title, the endpoint, whether otp_id
 * goes along, and which scene BackClick and a success return to. Only the set-password path marks
 * the store and the stored user record as having a password.
 */
#include "account/ChangePwdVC.h"

#include "core/ui/AccountForm.h"
#include "account/PasswordForm.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/store/StoreManager.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Toast.h"

#include <QLineEdit>
#include <QPushButton>

using platform::Toast;

void ChangePwdVC::viewDidLoad()
{
    QWidget *root = view();
    QPushButton *back = nullptr;
    // The title is chosen once, when the view loads, so a later change to str_share does not
    // change it.
    ScreenChrome::makeHeader(root, isForgot() ? QStringLiteral("Reset Password") : QStringLiteral("Set Password"), &back);
    connect(back, &QPushButton::clicked, this, &ChangePwdVC::BackClick);
    PasswordForm::addPasswordRow(root, 100, QStringLiteral("txt_password"), QStringLiteral("New Password"),
                                 QStringLiteral("btn_eye"), &txt_password, &btn_eye);
    PasswordForm::addPasswordRow(root, 164, QStringLiteral("txt_confirm"), QStringLiteral("Confirm Password"),
                                 QStringLiteral("btn_eye_1"), &txt_confirm, &btn_eye_1);
    connect(btn_eye, &QPushButton::clicked, this, &ChangePwdVC::EyeOpenCose);
    connect(btn_eye_1, &QPushButton::clicked, this, &ChangePwdVC::EyeOpenCoseConfirm);
    auto *submit = AccountForm::makeMainButton(root, QStringLiteral("Submit"), QStringLiteral("btn_submit"),
                                               QRect(40, 240, 295, 48));
    connect(submit, &QPushButton::clicked, this, &ChangePwdVC::SubmitClick);
    AccountForm::keepPillShapes(root);
}

void ChangePwdVC::EyeOpenCose()
{
    AccountForm::EyeOpenCose(btn_eye, txt_password);
}

void ChangePwdVC::EyeOpenCoseConfirm()
{
    AccountForm::EyeOpenCose(btn_eye_1, txt_confirm);
}

bool ChangePwdVC::textFieldShouldReturn(QLineEdit *textField)
{
    textField->clearFocus();
    return true;
}

void ChangePwdVC::BackClick()
{
    // Back leads to the first sign-in scene after a reset and to the first home scene after a set.
    PasswordForm::popToFirst(this, isForgot() ? sceneIdentifier<LoginVC>() : sceneIdentifier<HomeVC>());
}

void ChangePwdVC::SubmitClick()
{
    // Emptiness is checked before equality, so two empty fields get the fill message rather than
    // passing as a match.
    if (txt_password->text().isEmpty() || txt_confirm->text().isEmpty()) {
        Toast::show(view(), QStringLiteral("Please fill all details"), 0.1);
        return;
    }
    if (txt_password->text() != txt_confirm->text()) {
        Toast::show(view(), QStringLiteral("Password mis-match"), 0.1);
        return;
    }
    QList<QPair<QString, QString>> pairs{{QStringLiteral("password"), txt_password->text()},
                          {QStringLiteral("confirm_password"), txt_confirm->text()}};
    // Only the forgot path sends otp_id, appended last; the set path sends just the two passwords.
    if (isForgot())
        pairs.append({QStringLiteral("otp_id"), str_otp_id});
    updatePassword_HTTPConnaction(FormBody::build(pairs));
}

void ChangePwdVC::updatePassword_HTTPConnaction(const QString &body)
{
    // No retry tag: an expired session is shown like any refusal here.
    BackendCall::post(view(), isForgot() ? QStringLiteral("updatePassword") : QStringLiteral("setPassword"), body)
        .label(QStringLiteral("Login Response String :%@"))
        .overlay(BackendCall::OverlayHide::BeforeHandling)
        .onSuccess([this](const BackendAnswer &answer) {
            if (isForgot()) {
                // The toast is shown only when firstInStack finds the sign-in scene, but
                // popToFirst runs either way.
                if (PasswordForm::firstInStack(this, sceneIdentifier<LoginVC>()))
                    Toast::show(view(), answer.message, 0.1);
                PasswordForm::popToFirst(this, sceneIdentifier<LoginVC>());
                return;
            }
            // When firstInStack finds no home scene, the success changes nothing: no flag, no
            // stored record, no toast and no navigation.
            if (!PasswordForm::firstInStack(this, sceneIdentifier<HomeVC>()))
                return;
            StoreManager::shared()->setPassword_Yes_No = true;
            platform::UserDefaults &defaults = platform::UserDefaults::standard();
            // The whole stored dictionary is read, changed in one key and written back, so its
            // other fields stay; the flag is stored as the text "1".
            QJsonObject record = defaults.dictionaryForKey(QStringLiteral("userDetails"));
            record.insert(QStringLiteral("is_password_set"), QStringLiteral("1"));
            defaults.setDictionary(record, QStringLiteral("userDetails"));
            Toast::show(view(), answer.message, 0.1);
            PasswordForm::popToFirst(this, sceneIdentifier<HomeVC>());
        })
        .start();
}
