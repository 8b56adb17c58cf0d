#pragma once
// A plain record of one pending connection request, built by StoreManager from a backend dictionary.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class RequestlistModel
{
public:
    QString req_id = QStringLiteral("");
    QString full_name = QStringLiteral("");
    QString business_image = QStringLiteral("");
    QString created_on = QStringLiteral("");
    QString personal_image = QStringLiteral("");
    QString request_seen = QStringLiteral("");
    QString connection_type = QStringLiteral("");
    QJsonObject request_dict;
};
