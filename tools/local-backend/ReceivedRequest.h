#pragma once
// One HTTP request as the backend received and read it: what handlers use and what the journal keeps.
#include "MultipartParser.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QHttpServerRequest;

struct ReceivedRequest
{
    QByteArray method;                               // "GET", "POST", ...
    QString path;                                    // decoded, e.g. "/quorvantel/api/login"
    QString endpoint;                                // "login" under the API path, else empty
    QByteArray rawQuery;                             // as sent, without "?"
    QList<QPair<QString, QString>> queryItems;       // decoded
    QList<QPair<QByteArray, QByteArray>> headers;    // as sent
    QByteArray body;                                 // as sent
    QList<QPair<QString, QString>> formFields;       // decoded form body
    QList<MultipartPart> parts;                      // multipart body
    QString parseError;                              // the body did not read as its type says
    QString customerId;                              // the signed-in caller, once authenticated
    bool bodyDropped = false;                        // the journal let the body and its fields go

    static ReceivedRequest fromHttp(const QHttpServerRequest &request);

    // Case-insensitive, first match; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // A form field, else the text of a multipart part without filename; empty when absent.
    QString field(const QString &name) const;
    bool hasField(const QString &name) const;
    QString queryValue(const QString &name) const;
    const MultipartPart *part(const QString &name) const;

    // About what the request holds in memory, for the journal's bound.
    qint64 journalBytes() const;
    // Lets the body and what was read from it go; the rest stays.
    void dropBody();
};
