#pragma once
// A plain record of the signed-in user as the sign-in answer gives it, built by StoreManager from a backend dictionary.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class LoginModel
{
public:
    QString customer_id = QStringLiteral("");
    QString auth_key = QStringLiteral("");
    QString refresh_token = QStringLiteral("");
    QString business_image = QStringLiteral("");
    bool is_password_set = false;
    QString personal_image = QStringLiteral("");
    QString default_profile = QStringLiteral("");
    QJsonObject profile_dict;
};
