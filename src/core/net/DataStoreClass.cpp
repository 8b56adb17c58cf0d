/*
 * Builds the backend's URLRequests, each joining the API base with a path. GET, form POST and most
 * upload builders carry the stored access token in the "authentication" header. The upload
 * builders assemble a multipart body through MultipartBody, which picks its boundary only when
 * closed. sharedInstance hands out one process-wide builder, and gettingURLSession gives callers a
 * default session.
 */
#include "core/net/DataStoreClass.h"

#include "core/net/BackendSettings.h"
#include "core/store/StoreManager.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Foundation.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QJsonDocument>

#include <algorithm>

using platform::URLRequest;

namespace {

// The API base and the path joined as they stand. A text that is no valid URL gives a request
// without URL, which completes with a transport error.
QUrl apiURL(const QString &path)
{
    // Strict parsing makes a malformed path give an invalid URL, which is then replaced by an
    // empty one rather than repaired.
    const QUrl url(BackendSettings::apiBase() + path, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QByteArray accessToken()
{
    // Read at each build, so a request carries the token current when it was built, not when it is
    // sent.
    return StoreManager::shared()->global_auth_key.toUtf8();
}

QByteArray jpegData(const QImage &image, int quality)
{
    QByteArray bytes;
    // A null image gives empty bytes, so a file part built from it is still written, with no
    // content.
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

QImage imageOf(const QVariant &value)
{
    // A value that cannot convert gives a null image, which jpegData turns into an empty part.
    return value.canConvert<QImage>() ? value.value<QImage>() : QImage();
}

// The multipart body: each part opens with CRLF and the boundary; the part's own head has no
// "Content-Type" line. The boundary is the usual one unless some part holds it (a user's text can
// hold anything): then a longer one, ending in random digits, that no part holds.
class MultipartBody
{
public:
    void addText(const QString &name, const QString &value)
    {
        // The head ends in a blank line, so content follows directly; close puts the CRLF before
        // the next delimiter.
        m_parts.append({"Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n", value.toUtf8()});
    }
    void addFile(const QString &name, const QString &fileName, const QByteArray &data)
    {
        m_parts.append({"Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"; filename=\""
                            + fileName.toUtf8() + "\"\r\n\r\n",
                        data});
    }
    // The whole body, and in *boundary the boundary it is written with.
    QByteArray close(QByteArray *boundary) const
    {
        *boundary = QByteArray(DataStoreClass::kBoundary);
        // Repeats until no part holds the candidate. The suffix is 56 random bits in hex, padded
        // to 14 digits.
        while (anyPartHolds(*boundary))
            *boundary = QByteArray(DataStoreClass::kBoundary)
                        + QByteArray::number(QRandomGenerator::global()->generate64() >> 8, 16).rightJustified(14, '0');
        QByteArray bytes;
        for (const Part &part : m_parts)
            bytes += "\r\n--" + *boundary + "\r\n" + part.head + part.content;
        return bytes + "\r\n--" + *boundary + "--\r\n";
    }

private:
    struct Part
    {
        QByteArray head;
        QByteArray content;
    };
    bool anyPartHolds(const QByteArray &boundary) const
    {
        return std::any_of(m_parts.begin(), m_parts.end(), [&boundary](const Part &part) {
            // Content is searched as well as heads, because image bytes or a user's text may
            // contain the usual boundary.
            return part.head.contains(boundary) || part.content.contains(boundary);
        });
    }
    QList<Part> m_parts;
};

// Text parts in the dictionary's order; secret values stay out of the log.
void addTextParts(MultipartBody &body, const QJsonObject &parameters)
{
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        // Every JSON value becomes text, so numbers and booleans are sent as their text form.
        const QString value = platform::describe(it.value());
        body.addText(it.key(), value);
        // Only the log line is masked, judged from the key alone; the body still carries the real
        // value.
        const QString logged = platform::DebugLog::isSecretKey(it.key()) ? QStringLiteral("***") : value;
        platform::DebugLog::log(QStringLiteral("%1 :: %2").arg(it.key(), logged));
    }
}

URLRequest multipartRequest(const QString &path, const MultipartBody &body)
{
    URLRequest request(apiURL(path));
    request.HTTPMethod = "POST";
    QByteArray boundary;
    request.HTTPBody = body.close(&boundary);
    // Set after close, so the header names the boundary actually used in the body.
    request.addValue("multipart/form-data; boundary=" + boundary, "Content-Type");
    request.timeoutInterval = DataStoreClass::kTimeoutInterval;
    return request;
}

} // namespace

DataStoreClass &DataStoreClass::sharedInstance()
{
    // Never destroyed: the process can end by exit() while others still use it.
    static DataStoreClass *const instance = new DataStoreClass;
    return *instance;
}

std::shared_ptr<platform::URLSession> DataStoreClass::gettingURLSession() const
{
    // Each call returns what sessionWithDefaultConfiguration gives; nothing here keeps it.
    return platform::URLSession::sessionWithDefaultConfiguration();
}

URLRequest DataStoreClass::FormDataRequest_POST_withParameters(const QString &body, const QString &path) const
{
    URLRequest request(apiURL(path));
    // Callers percent-encode every value, so the text is ASCII already; anything else becomes "?".
    QByteArray bytes;
    bytes.reserve(body.size());
    for (const QChar c : body)
        bytes.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    request.HTTPMethod = "POST";
    request.HTTPBody = bytes;
    // The byte count after replacement, which equals the text's length in UTF-16 units.
    request.setValue(QByteArray::number(bytes.size()), "Content-Length");
    request.setValue(accessToken(), "authentication");
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    // Uses URLRequest's default interval, not kTimeoutInterval as the other builders here do.
    request.timeoutInterval = URLRequest::kDefaultTimeoutInterval;
    platform::DebugLog::log(QStringLiteral("URL : %1\n\n").arg(BackendSettings::apiBase() + path));
    return request;
}

URLRequest DataStoreClass::gettingURLRequest_GET(const QString &pathWithQuery) const
{
    URLRequest request(apiURL(pathWithQuery));
    request.HTTPMethod = "GET";
    request.setValue(accessToken(), "authentication");
    request.timeoutInterval = kTimeoutInterval;
    platform::DebugLog::log(QStringLiteral("URL is : %1").arg(BackendSettings::apiBase() + pathWithQuery));
    return request;
}

URLRequest DataStoreClass::RefreshTokenRequest_GET(const QString &pathWithQuery) const
{
    // No access token, and no log line: the URL carries the refresh token.
    URLRequest request(apiURL(pathWithQuery));
    request.HTTPMethod = "GET";
    request.timeoutInterval = kTimeoutInterval;
    return request;
}

URLRequest DataStoreClass::SingleImageUpload_WithParameters(const QJsonObject &parameters, const QImage &image,
                                                            const QString &path, const QString &imageKey) const
{
    MultipartBody body;
    addTextParts(body, parameters);
    // With a null image only the text parts are sent.
    if (!image.isNull())
        body.addFile(imageKey, QStringLiteral("image.jpg"), jpegData(image, kJPEGQuality));
    platform::DebugLog::log(QStringLiteral("Image Key ::%1").arg(imageKey));

    URLRequest request = multipartRequest(path, body);
    // multipartRequest sets no token, so each upload builder adds it itself.
    request.setValue(accessToken(), "authentication");
    platform::DebugLog::log(QStringLiteral("URL is : %1").arg(BackendSettings::apiBase() + path));
    return request;
}

URLRequest DataStoreClass::gettingURLRequest_POST_withParameters(const QJsonObject &parameters,
                                                                 const QString &path) const
{
    URLRequest request(apiURL(path));
    request.HTTPMethod = "POST";
    // A compact JSON body; this request gets no authentication header here.
    request.HTTPBody = QJsonDocument(parameters).toJson(QJsonDocument::Compact);
    request.setValue("Application/json; boundary=" + QByteArray(kBoundary), "Content-Type");
    request.timeoutInterval = kTimeoutInterval;
    return request;
}

URLRequest DataStoreClass::MupltipleImagesUpload_WithParameters(const QJsonObject &parameters,
                                                               const QList<QImage> &images, const QString &path,
                                                               const QString &imageFilePrefix) const
{
    MultipartBody body;
    addTextParts(body, parameters);
    // Parts are named by prefix and index: prefix "img" with two images gives img0 and img1, with
    // file names image0.jpg and image1.jpg.
    for (int i = 0; i < images.size(); ++i)
        body.addFile(imageFilePrefix + QString::number(i), QStringLiteral("image%1.jpg").arg(i),
                     jpegData(images.at(i), kJPEGQuality));

    URLRequest request = multipartRequest(path, body);
    request.setValue(accessToken(), "authentication");
    platform::DebugLog::log(QStringLiteral("URL is : %1").arg(BackendSettings::apiBase() + path));
    return request;
}

URLRequest DataStoreClass::addCompnay_WithParameters(const QJsonObject &parameters, const QList<QVariantMap> &fac_img,
                                                     const QList<QVariantMap> &prod_img, const QVariant &upload_img,
                                                     const QVariant &licence_key, const QString &path) const
{
    Q_UNUSED(upload_img)
    Q_UNUSED(licence_key)
    MultipartBody body;
    addTextParts(body, parameters);
    // Facility photos go as facility_photo0, facility_photo1 and so on, read from each map's
    // "facility_photo" key and encoded at kCompanyJPEGQuality. An entry without a convertible
    // image gives an empty part.
    for (int i = 0; i < fac_img.size(); ++i)
        body.addFile(QStringLiteral("facility_photo%1").arg(i), QStringLiteral("image.jpg"),
                     jpegData(imageOf(fac_img.at(i).value(QStringLiteral("facility_photo"))), kCompanyJPEGQuality));
    for (int i = 0; i < prod_img.size(); ++i)
        body.addFile(QStringLiteral("photo%1").arg(i), QStringLiteral("image.jpg"),
                     jpegData(imageOf(prod_img.at(i).value(QStringLiteral("photo"))), kCompanyJPEGQuality));

    // Unlike the other upload builders, no authentication header is added to this request.
    URLRequest request = multipartRequest(path, body);
    platform::DebugLog::log(QStringLiteral("URL is : %1").arg(BackendSettings::apiBase() + path));
    return request;
}
