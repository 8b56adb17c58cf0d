#pragma once
// Contact us: the support and business contact lines from the backend, as plain text.
#include "home/InformationScreen.h"

class QLabel;

class ContactUsVC : public InformationScreen
{
    Q_OBJECT
public:
    ContactUsVC();

    QLabel *lbl_suppert_email = nullptr;
    QLabel *lbl_suppoert_contact = nullptr;
    QLabel *lbl_business_email = nullptr;
    QLabel *lbl_businesss_contact = nullptr;
    QLabel *lbl_businessaddress = nullptr;

    void ContactUs_HTTPConnaction();
    // The answer's "data": its lines shown, or refused whole when they are too long.
    void showContact(const QJsonValue &data);

protected:
    void loadView() override;
    void fetch() override { ContactUs_HTTPConnaction(); }
    void layoutContent(const QRect &area) override;

private:
    QList<QLabel *> labels() const;
};
