#pragma once
// A plain record of a personal (friendly) card, built by StoreManager from a backend dictionary.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class PersonalProfileModel
{
public:
    QString ids = QStringLiteral("");
    QString full_name = QStringLiteral("");
    QJsonValue hobbies = QJsonArray();   // the backend's value itself; undefined when the key was missing
    QJsonValue gender_interests = QJsonArray();   // the backend's value itself; undefined when the key was missing
    QString location = QStringLiteral("");
    QString nick_name = QStringLiteral("");
    QString email = QStringLiteral("");
    QString gender = QStringLiteral("");
    QString personal_image = QStringLiteral("");
    QString mobile = QStringLiteral("");
    QString rel_status = QStringLiteral("");
    QString is_rel_open = QStringLiteral("");
    QJsonObject personal_profile_dict;
};
