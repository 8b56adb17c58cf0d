#pragma once
// The one-time password entry: four digit fields, sent with the number to "verifyOtp". A right
// code goes on by the purpose the opener set: back to registration, on to a new password, or the
// phone change ("updateMobile") and back to the card editor.
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QString>

class AppDelegate;
class ChangePasswordDelegate;
class QLabel;
class QLineEdit;

class OTPVerifyVC : public platform::ViewController
{
    Q_OBJECT
    Q_PROPERTY(QString str_phone MEMBER str_phone)
    Q_PROPERTY(QString str_dial_code MEMBER str_dial_code)
    Q_PROPERTY(QString str_country_code MEMBER str_country_code)
public:
    void BackClick();
    void ChangePhoneClick();
    void SubmitClick();
    void verifyOtp_HTTPConnaction(const QString &body);
    void updateMobile_HTTPConnaction(const QString &body);
    bool textFieldShouldReturn(QLineEdit *textField);
    // Every edit of a digit field: applied here, never by the field.
    bool shouldChangeCharactersInRange(QLineEdit *textField, const QString &string);

    QLineEdit *txt_1 = nullptr;
    QLineEdit *txt_2 = nullptr;
    QLineEdit *txt_3 = nullptr;
    QLineEdit *txt_4 = nullptr;
    QLabel *lbl_seconds = nullptr;
    QPointer<AppDelegate> appDel;
    QString str_phone;
    QString str_dial_code;
    QString str_country_code;
    ChangePasswordDelegate *delegates = nullptr;

protected:
    void viewDidLoad() override;

private:
    void verified(const QString &otpId, const QString &message);
    void emptyDigits();
};
