#pragma once
// A plain record of one pending connection request, built by StoreManager from a backend dictionary.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

class RequestlistModel
{
public:
    // The record of one scrubbed row of the "connectionRequests" answer.
    static std::shared_ptr<RequestlistModel> fromRow(const QJsonObject &row);
    // The records of such an answer's "data" (no list: none): each row scrubbed, one per usable
    // "req_id", entries without one dropped (BackendAnswerRows).
    static QList<std::shared_ptr<RequestlistModel>> listFromAnswerData(QJsonValue &&data);

    QString req_id = QStringLiteral("");
    QString full_name = QStringLiteral("");
    QString business_image = QStringLiteral("");
    QString created_on = QStringLiteral("");
    QString personal_image = QStringLiteral("");
    QString request_seen = QStringLiteral("");
    QString connection_type = QStringLiteral("");
    QJsonObject request_dict;
};
