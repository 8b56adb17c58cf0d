#pragma once
// The registration screen: name, e-mail, a mobile number verified by a one-time password, and a
// password with its confirmation; "register" creates the account and the user signs in after.
#include "core/ui/SearchViewDelegates.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QString>

class AppDelegate;
class QLineEdit;
class QPushButton;

class RegisterVC : public platform::ViewController, public SearchViewDelegates
{
    Q_OBJECT
public:
    void FrameSetUp();
    void EyeOpenCose();
    void EyeOpenCoseConfirm();
    void CountryCodeClick();
    void SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country) override;
    void VerifyMobileClick();
    void RegisterClick();
    void LoginClick();
    bool textFieldShouldReturn(QLineEdit *textField);
    bool textFieldShouldEndEditing(QLineEdit *textField);
    void textFieldDidEndEditing(QLineEdit *textField);
    bool validateEmailWithString(const QString &checkString, QLineEdit *textFields);
    void Register_HTTPConnaction(const QString &body);
    void SendOTP_HTTPConnaction(const QString &body);
    void CountryList_HTTPConnaction();

    QLineEdit *txt_name = nullptr;
    QLineEdit *txt_email = nullptr;
    QLineEdit *txt_phone = nullptr;
    QLineEdit *txt_password = nullptr;
    QLineEdit *txt_confirm_pwd = nullptr;
    QLineEdit *txt_code = nullptr;
    QPushButton *btn_verify = nullptr;
    QPushButton *btn_eye = nullptr;
    QPushButton *btn_eye_1 = nullptr;
    QWidget *view_hide = nullptr;
    int selected_id = 0;
    QString str_phone_number;
    QString str_selected_country_code;
    QString str_dial_code;
    QPointer<AppDelegate> appDel;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setVerified(bool verified);
    // The number in the form is the one verified, with the same dial code.
    bool formHoldsTheVerifiedNumber() const;
};
