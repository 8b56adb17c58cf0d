// "echo": answers what it read from the request, so client tests can check the shape they send.
#include "Endpoints.h"
#include "LocalBackend.h"

#include <QJsonArray>

namespace {

// Builds a JSON object from name/value pairs in their order; when a name repeats, only its first
// value is kept, so "a=1&a=2" echoes as {"a":"1"}.
QJsonObject pairsObject(const QList<QPair<QString, QString>> &pairs)
{
    QJsonObject object;
    for (const auto &pair : pairs) {
        if (!object.contains(pair.first))
            object.insert(pair.first, pair.second);
    }
    return object;
}

} // namespace

void registerEchoEndpoint(LocalBackend &backend)
{
    // Answers both GET and POST but only for a signed-in caller, so customer_id in the echo is the
    // id the backend attached to the request.
    backend.addEndpoint(
        QStringLiteral("echo"), QHttpServerRequest::Method::Get | QHttpServerRequest::Method::Post,
        LocalBackend::Access::SignedIn, [](const ReceivedRequest &request) {
            QJsonArray parts;
            for (const MultipartPart &part : request.parts) {
                // Each multipart part reports its byte size; a file part gives its filename
                // instead of its content, while a plain part's bytes are read back as UTF-8 text
                // under "value".
                QJsonObject entry{{QStringLiteral("name"), part.name},
                                  {QStringLiteral("size"), part.bytes.size()}};
                if (part.hasFilename)
                    entry.insert(QStringLiteral("filename"), part.filename);
                else
                    entry.insert(QStringLiteral("value"), QString::fromUtf8(part.bytes));
                parts.append(entry);
            }
            return BackendReply::success(
                QJsonObject{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                            {QStringLiteral("customer_id"), request.customerId},
                            {QStringLiteral("query"), pairsObject(request.queryItems)},
                            {QStringLiteral("fields"), pairsObject(request.formFields)},
                            {QStringLiteral("parts"), parts}},
                QStringLiteral("Echo"));
        });
}
