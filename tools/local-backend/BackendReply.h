#pragma once
// One answer of the HTTP interface: the envelope every client reads.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Codes of the envelope. 410000 and 400005 are the ones clients act on; the others only
// travel with a message.
namespace BackendCode {
constexpr int Ok = 200;
constexpr int InvalidInput = 400001;
constexpr int InvalidCredentials = 400002;
constexpr int RefreshRefused = 400005;
constexpr int NotSignedIn = 401001;
constexpr int UnknownEndpoint = 404000;
constexpr int MethodNotAllowed = 405000;
constexpr int PayloadTooLarge = 413000;
constexpr int TooManyAttempts = 429001; // a number or account waits for its window to pass
constexpr int AccessExpired = 410000;
constexpr int StorageFailed = 500001; // the backend's database refused a write
} // namespace BackendCode

struct BackendReply
{
    bool status = true;
    int code = BackendCode::Ok;
    QString message;
    QJsonValue data = QJsonObject();
    int httpStatus = 200;

    static BackendReply success(const QJsonValue &data, const QString &message = QString());
    static BackendReply failure(int code, const QString &message, int httpStatus = 200);
    // The refusal while a number or account waits: says how long, in whole minutes.
    static BackendReply tooManyAttempts(const QString &what, int secondsToWait);

    // {"status":..,"code":..,"message":..,"data":..}
    QByteArray toJson() const;
};
