#pragma once
// The sign-in screen: phone number (with the chosen country's dial code) or e-mail address and a
// password, or Facebook Login. A successful sign-in keeps the session (tokens in the secure store,
// the record without them in the user defaults), starts location, push and the live channel, and
// goes to the home screen.
#include "core/ui/SearchViewDelegates.h"
#include "platform/ui/ViewController.h"

#include <QJsonObject>
#include <QPointer>

class AppDelegate;
class LayoutConstraint;
class QLineEdit;
class QPushButton;

namespace platform {
class UserDefaults;
}

class LoginVC : public platform::ViewController, public SearchViewDelegates
{
    Q_OBJECT
public:
    ~LoginVC() override;

    void FrameSetUp();
    void Country_Code_Click();
    void SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country) override;
    void Email_Phone_Click(QPushButton *sender);
    void ChangePhoneOrEmail(int mode);
    void EyeOpenCose();
    void LoginClick();
    void FacebookLoginClick();
    void getFBResult();
    void Login_HTTPConnaction(const QString &body);
    void RegisterClick();
    void ForgotClick();
    void SkipLoginClick();
    void GooglePlusLoginClick() {}
    bool textFieldShouldReturn(QLineEdit *textField);
    bool textFieldShouldEndEditing(QLineEdit *) { return true; }
    void textFieldDidEndEditing(QLineEdit *textField);
    bool validateEmailWithString(const QString &checkString, QLineEdit *textFields);
    void locationNotification();

    // Outlets.
    QWidget *view_code = nullptr;
    QWidget *view_userName = nullptr;
    QLineEdit *txt_username = nullptr;
    QLineEdit *txt_password = nullptr;
    QLineEdit *txt_code = nullptr;
    QPushButton *btn_skip = nullptr;
    QPushButton *btn_gplus = nullptr;
    QPushButton *btn_eye = nullptr;
    QPushButton *btn_phone = nullptr;
    QPushButton *btn_email = nullptr;
    LayoutConstraint *dialCodeView_W_constarints = nullptr;

    platform::UserDefaults *defaults = nullptr;
    QPointer<AppDelegate> appDel;
    int email_phone_id = 0;
    int login_type_id = 0;
    QString str_dial_code;
    QString str_country_code;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void signedIn(const QJsonObject &data);
    QString passwordBody(const QString &dialCode) const;
    void checkMobileNumber();

    bool m_focusPlaced = false;
};
