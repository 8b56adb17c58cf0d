/*
 * Builds a change-password screen with three password rows, each paired with an eye button that
 * toggles its field through AccountForm::EyeOpenCose. Submit checks that all three fields are
 * filled and that the new password equals its confirmation, then posts the form body to
 * "changePassword". That request carries the tag RetryTags::SetUpdatePassword; an UpdateToken
 * notification with the same tag makes the screen rebuild the body and send it again. On success
 * the answer's message is shown and navigation pops back to the home scene.
 */
#include "account/UpdatePasswordVC.h"

#include "core/ui/AccountForm.h"
#include "account/PasswordForm.h"
#include "core/net/BackendCall.h"
#include "core/net/FormBody.h"
#include "core/net/RetryTags.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Toast.h"

#include <QLineEdit>
#include <QPushButton>

using platform::Toast;

// The UpdateToken observer's lambda captures this, so it has to be removed before the object is
// gone.
UpdatePasswordVC::~UpdatePasswordVC()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void UpdatePasswordVC::viewDidLoad()
{
    QWidget *root = view();
    QPushButton *back = nullptr;
    ScreenChrome::makeHeader(root, QStringLiteral("Change Password"), &back);
    connect(back, &QPushButton::clicked, this, &UpdatePasswordVC::BackClick);
    // The rows sit 64 pixels apart (y 100, 164, 228), and the out-parameters fill the field and
    // button members, so these calls must come before the connects below, which would otherwise
    // get null pointers.
    PasswordForm::addPasswordRow(root, 100, QStringLiteral("txt_old_pwd"), QStringLiteral("Current Password"),
                                 QStringLiteral("btn_eye"), &txt_old_pwd, &btn_eye);
    PasswordForm::addPasswordRow(root, 164, QStringLiteral("txt_password"), QStringLiteral("New Password"),
                                 QStringLiteral("btn_eye_1"), &txt_password, &btn_eye_1);
    PasswordForm::addPasswordRow(root, 228, QStringLiteral("txt_confirm"), QStringLiteral("Confirm Password"),
                                 QStringLiteral("btn_eye_2"), &txt_confirm, &btn_eye_2);
    connect(btn_eye, &QPushButton::clicked, this, &UpdatePasswordVC::EyeOpenCoseOld);
    connect(btn_eye_1, &QPushButton::clicked, this, &UpdatePasswordVC::EyeOpenCoseNew);
    connect(btn_eye_2, &QPushButton::clicked, this, &UpdatePasswordVC::EyeOpenCoseConfirm);
    auto *submit = AccountForm::makeMainButton(root, QStringLiteral("Submit"), QStringLiteral("btn_submit"),
                                               QRect(40, 304, 295, 48));
    connect(submit, &QPushButton::clicked, this, &UpdatePasswordVC::SubmitClick);
    AccountForm::keepPillShapes(root);
    // The notification's object is read as a tag string; only the update-password tag leads to a
    // resend (see UpdateTokenNotificationMethod).
    platform::NotificationCenter::defaultCenter().addObserver(
        this, TokenNotifications::UpdateToken,
        [this](const platform::Notification &notification) { UpdateTokenNotificationMethod(notification.object.toString()); });
}

void UpdatePasswordVC::EyeOpenCoseOld()
{
    AccountForm::EyeOpenCose(btn_eye, txt_old_pwd);
}

void UpdatePasswordVC::EyeOpenCoseNew()
{
    AccountForm::EyeOpenCose(btn_eye_1, txt_password);
}

void UpdatePasswordVC::EyeOpenCoseConfirm()
{
    AccountForm::EyeOpenCose(btn_eye_2, txt_confirm);
}

bool UpdatePasswordVC::textFieldShouldReturn(QLineEdit *textField)
{
    textField->clearFocus();
    return true;
}

void UpdatePasswordVC::BackClick()
{
    PasswordForm::popToFirst(this, sceneIdentifier<HomeVC>());
}

QString UpdatePasswordVC::changePasswordBody() const
{
    // The backend's contract: "confirm_password" twice, the confirmation and then the current password.
    return FormBody::build({{QStringLiteral("password"), txt_password->text()},
                            {QStringLiteral("confirm_password"), txt_confirm->text()},
                            {QStringLiteral("confirm_password"), txt_old_pwd->text()}});
}

void UpdatePasswordVC::SubmitClick()
{
    // The empty check runs first. For example, new "a" with an empty confirmation shows "Please
    // fill all details", not the mismatch message.
    if (txt_password->text().isEmpty() || txt_confirm->text().isEmpty() || txt_old_pwd->text().isEmpty()) {
        Toast::show(view(), QStringLiteral("Please fill all details"), 0.1);
        return;
    }
    // This is an exact, case-sensitive comparison of new and confirmation; the current password is
    // only checked for being non-empty.
    if (txt_password->text() != txt_confirm->text()) {
        Toast::show(view(), QStringLiteral("Password mis-match"), 0.1);
        return;
    }
    updatePassword_HTTPConnaction(changePasswordBody());
}

void UpdatePasswordVC::updatePassword_HTTPConnaction(const QString &body)
{
    // The retry tag set here is what UpdateTokenNotificationMethod matches to send this request
    // again.
    BackendCall::post(view(), QStringLiteral("changePassword"), body)
        .label(QStringLiteral("Login Response String :%@"))
        .retryTag(RetryTags::SetUpdatePassword)
        .overlay(BackendCall::OverlayHide::KeepWhileRefreshing)
        .onSuccess([this](const BackendAnswer &answer) {
            // The backend's own message is shown before leaving the screen.
            Toast::show(view(), answer.message, 0.1);
            PasswordForm::popToFirst(this, sceneIdentifier<HomeVC>());
        })
        .start();
}

void UpdatePasswordVC::UpdateTokenNotificationMethod(const QString &tag)
{
    // Any other tag is ignored. The body is built again from the fields as they are now, so edits
    // made since the first attempt are what gets sent.
    if (tag == RetryTags::SetUpdatePassword)
        updatePassword_HTTPConnaction(changePasswordBody());
}
