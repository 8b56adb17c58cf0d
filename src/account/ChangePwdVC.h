#pragma once
// A new password and its confirmation: after a forgotten-password verification ("forgot", sent
// to "updatePassword" with the otp_id, back to sign-in) or for an account without one ("set",
// sent to "setPassword", back to the home screen).
#include "platform/ui/ViewController.h"

#include <QString>

class QLineEdit;
class QPushButton;

class ChangePwdVC : public platform::ViewController
{
    Q_OBJECT
    Q_PROPERTY(QString str_share MEMBER str_share)
    Q_PROPERTY(QString str_otp_id MEMBER str_otp_id)
public:
    void EyeOpenCose();
    void EyeOpenCoseConfirm();
    void BackClick();
    void SubmitClick();
    void updatePassword_HTTPConnaction(const QString &body);
    bool textFieldShouldReturn(QLineEdit *textField);

    QLineEdit *txt_password = nullptr;
    QLineEdit *txt_confirm = nullptr;
    QPushButton *btn_eye = nullptr;
    QPushButton *btn_eye_1 = nullptr;
    QString str_otp_id;
    QString str_share;

protected:
    void viewDidLoad() override;

private:
    bool isForgot() const { return str_share == QLatin1String("forgot"); }
};
