/*
 * Turns a QHttpServerRequest into a ReceivedRequest once, up front: the method name, the decoded
 * path and the endpoint under the API prefix, the query pairs, the headers, the body, and the body
 * read as form pairs or multipart parts by its content type. The lookup methods then scan those
 * lists in order and return the first match, so a repeated name answers with its earliest value.
 * journalBytes and dropBody let the journal measure a kept request and shed its body; after
 * dropBody, field, hasField and part find nothing.
 */
#include "ReceivedRequest.h"

#include "FormDecoding.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QUrl>

namespace {

const QString kApiPrefix = QStringLiteral("/quorvantel/api/");

QByteArray methodName(QHttpServerRequest::Method method)
{
    // The name comes from Qt's meta-object data for the enum and is uppercased; a value with no
    // key gives "UNKNOWN".
    const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QByteArray(key).toUpper() : QByteArray("UNKNOWN");
}

} // namespace

ReceivedRequest ReceivedRequest::fromHttp(const QHttpServerRequest &request)
{
    ReceivedRequest received;
    received.method = methodName(request.method());
    const QUrl url = request.url();
    received.path = url.path(QUrl::FullyDecoded);
    // Only paths under the prefix get an endpoint, e.g. "/quorvantel/api/login" gives "login"; any
    // other path leaves it empty.
    if (received.path.startsWith(kApiPrefix))
        received.endpoint = received.path.mid(kApiPrefix.size());
    received.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    received.queryItems = FormDecoding::decode(received.rawQuery);
    received.headers = request.headers();
    received.body = request.body();

    // A bodiless request keeps no form fields, parts or parse error.
    if (received.body.isEmpty())
        return received;
    const QByteArray contentType = received.header("content-type");
    // "Multipart/Form-Data; boundary=x" gives "multipart/form-data": parameters are cut off and
    // case is folded before comparing.
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    if (mediaType == "multipart/form-data") {
        // A body that does not read as multipart is reported through parseError, and the request
        // is still returned.
        MultipartParser::parse(received.body, MultipartParser::boundaryOf(contentType),
                               &received.parts, &received.parseError);
    } else if (mediaType.isEmpty() || mediaType == "application/x-www-form-urlencoded") {
        // Clients that set no type send form bodies, as the phone platform does.
        received.formFields = FormDecoding::decode(received.body);
    }
    // Any other media type keeps the raw body only, with no fields or parts.
    return received;
}

QByteArray ReceivedRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

bool ReceivedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Form fields are searched before multipart parts, and parts that carry a filename are skipped, so
// a file upload never reads as a text field.
QString ReceivedRequest::field(const QString &name) const
{
    for (const auto &pair : formFields) {
        if (pair.first == name)
            return pair.second;
    }
    for (const MultipartPart &p : parts) {
        if (p.name == name && !p.hasFilename)
            return QString::fromUtf8(p.bytes);
    }
    return QString();
}

bool ReceivedRequest::hasField(const QString &name) const
{
    for (const auto &pair : formFields) {
        if (pair.first == name)
            return true;
    }
    for (const MultipartPart &p : parts) {
        if (p.name == name && !p.hasFilename)
            return true;
    }
    return false;
}

QString ReceivedRequest::queryValue(const QString &name) const
{
    for (const auto &pair : queryItems) {
        if (pair.first == name)
            return pair.second;
    }
    return QString();
}

// Unlike field, this also returns file parts. The pointer points into parts, so it is valid only
// while that list is unchanged; dropBody clears it.
const MultipartPart *ReceivedRequest::part(const QString &name) const
{
    for (const MultipartPart &p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

qint64 ReceivedRequest::journalBytes() const
{
    // QString sizes count UTF-16 units, so each character counts as 2 bytes; e.g. the pair ("a",
    // "bc") counts 6.
    const auto textBytes = [](const QList<QPair<QString, QString>> &pairs) {
        qint64 bytes = 0;
        for (const auto &pair : pairs)
            bytes += 2 * (pair.first.size() + pair.second.size());
        return bytes;
    };
    qint64 bytes = method.size() + 2 * (path.size() + endpoint.size() + parseError.size() + customerId.size())
        + rawQuery.size() + textBytes(queryItems) + body.size() + textBytes(formFields);
    for (const auto &header : headers)
        bytes += header.first.size() + header.second.size();
    for (const MultipartPart &p : parts)
        bytes += 2 * (p.name.size() + p.filename.size()) + p.bytes.size();
    return bytes;
}

void ReceivedRequest::dropBody()
{
    // The query, headers and customer stay, so only the body, form fields and parts leave the
    // journalBytes estimate.
    body = QByteArray();
    formFields = {};
    parts = {};
    bodyDropped = true;
}
