#pragma once
// A plain record of one country of the country list, built by StoreManager from a backend dictionary.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class CountryModel
{
public:
    QString ids = QStringLiteral("");
    QString name = QStringLiteral("");
    QString nicename = QStringLiteral("");
    QString iso3 = QStringLiteral("");
    QString numcode = QStringLiteral("");
    QString phonecode = QStringLiteral("");
    QString iso = QStringLiteral("");
    QJsonObject Country_dict;
};
