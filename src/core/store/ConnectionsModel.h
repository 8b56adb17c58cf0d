#pragma once
// A plain record of one connection of the "My Connections" list, built by StoreManager from a backend dictionary.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class ConnectionsModel
{
public:
    QString contact_id = QStringLiteral("");
    QString full_name = QStringLiteral("");
    QString business_image = QStringLiteral("");
    QString personal_image = QStringLiteral("");
    QString created_on = QStringLiteral("");
    QString connection_type = QStringLiteral("");
    QString connection_id = QStringLiteral("");
    QString designation = QStringLiteral("");
    QString professional_name = QStringLiteral("");
    QString nick_name = QStringLiteral("");
    QString is_shared = QStringLiteral("");
    QString customer_id = QStringLiteral("");
    QJsonObject connections_dict;
};
