#pragma once
// A change of password: the current one, a new one and its confirmation, sent to
// "changePassword"; back to the home screen.
#include "platform/ui/ViewController.h"

class QLineEdit;
class QPushButton;

class UpdatePasswordVC : public platform::ViewController
{
    Q_OBJECT
public:
    ~UpdatePasswordVC() override;

    void EyeOpenCoseOld();
    void EyeOpenCoseNew();
    void EyeOpenCoseConfirm();
    void BackClick();
    void SubmitClick();
    void updatePassword_HTTPConnaction(const QString &body);
    void UpdateTokenNotificationMethod(const QString &tag);
    bool textFieldShouldReturn(QLineEdit *textField);

    QLineEdit *txt_password = nullptr;
    QLineEdit *txt_confirm = nullptr;
    QLineEdit *txt_old_pwd = nullptr;
    QPushButton *btn_eye = nullptr;
    QPushButton *btn_eye_1 = nullptr;
    QPushButton *btn_eye_2 = nullptr;

protected:
    void viewDidLoad() override;

private:
    QString changePasswordBody() const;
};
