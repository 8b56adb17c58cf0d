#pragma once
// The answer envelope every backend answer carries: {"status", "code", "message", "data"}.
// A body that is no JSON object reads as a refusal with code 0 and no message.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <any>

struct BackendAnswer
{
    static constexpr qint64 kAccessTokenExpired = 410000;
    static constexpr qint64 kRefreshRefused = 400005;

    static BackendAnswer fromBody(const QByteArray &body);

    QJsonValue json;       // the parsed body; undefined when it is not JSON
    QJsonObject envelope;  // the body when it is an object, else empty
    bool status = false;   // truth value of "status"
    qint64 code = 0;       // integer value of "code"
    QString message;       // "message" as text; "" when absent
    QJsonValue data;       // "data" as sent
    // What the call's off-thread preparation made of the answer (BackendCall::prepareOffMainThread).
    std::any prepared;

    // Takes "data" out of the answer (out of envelope and json too), so that the caller holds the
    // only reference to it and can let the parts it has used go one by one: a list of thousands
    // of rows then never stays parsed beside what was made of it.
    QJsonValue takeData();

    bool isAccessTokenExpired() const { return !status && code == kAccessTokenExpired; }
    bool isRefreshRefused() const { return !status && code == kRefreshRefused; }

    // The body for the debug log under a label such as "Request List :%@", secrets masked.
    QString logLine(const QString &label) const;
};
