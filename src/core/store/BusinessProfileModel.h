#pragma once
// A plain record of a business card, built by StoreManager from a backend dictionary.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class BusinessProfileModel
{
public:
    QString ids = QStringLiteral("");
    QString full_name = QStringLiteral("");
    QJsonValue experience = QJsonArray();   // the backend's value itself; undefined when the key was missing
    QString company_name = QStringLiteral("");
    QString designation = QStringLiteral("");
    QString professional_name = QStringLiteral("");
    QString business_dial_code = QStringLiteral("");
    QString business_email = QStringLiteral("");
    QString business_image = QStringLiteral("");
    QString business_mobile = QStringLiteral("");
    QString business_location = QStringLiteral("");
    QJsonObject business_profile_dict;
};
