#pragma once
// Asks for a one-time password to a mobile number: for a forgotten password ("generateOtp") or,
// with str_type "changePhn", for a new phone number of the signed-in user ("sendOtp"); then opens
// the one-time password entry.
#include "core/ui/SearchViewDelegates.h"
#include "core/ui/PickerCustomDelegates.h"
#include "platform/ui/ViewController.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class ForgotVC : public platform::ViewController, public SearchViewDelegates, public PickerCustomDelegates
{
    Q_OBJECT
    Q_PROPERTY(QString str_type MEMBER str_type)
    Q_PROPERTY(QString str_customer_id MEMBER str_customer_id)
public:
    ~ForgotVC() override;

    void BackClick();
    void CountryCodeClick();
    void SearchSelected_CountryIndexPath(const std::shared_ptr<CountryModel> &country) override;
    void PickerSelect_clickedIndexPath(int row) override;
    void ChangePhoneClick() {}
    void SubmitClick();
    bool textFieldShouldReturn(QLineEdit *textField);
    void textFieldDidEndEditing(QLineEdit *textField);
    void SendOTP_HTTPConnaction(const QString &body);
    void CHnageContactOTP_HTTPConnaction(const QString &body);
    void UpdateTokenNotificationMethod(const QString &tag);

    QLineEdit *txt_phone = nullptr;
    QLineEdit *txt_code = nullptr;
    QLabel *lbl_seconds = nullptr;
    QLabel *lbl_title_header = nullptr;
    QPushButton *btn_back = nullptr;
    QString str_selected_country_code;
    QString str_phone_number;
    QString str_dial_code;
    QString str_type;
    QString str_customer_id;

protected:
    void viewDidLoad() override;

private:
    bool isPhoneChange() const { return str_type == QLatin1String("changePhn"); }
    void openEntry(const QString &message);

    // The last "generateOtp" body, sent again as it was after a token refresh.
    QString m_generateOtpBody;
};
