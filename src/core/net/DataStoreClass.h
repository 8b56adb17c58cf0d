#pragma once
// Builds every HTTP request the application sends to the backend and hands out the URL session
// that carries it. Screens start the requests themselves (see BackendCall) and read the answers.
// The builders read only the session's access token; they keep no state between calls.
#include "platform/net/URLSession.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class DataStoreClass
{
public:
    // The boundary of multipart bodies; one whose content holds it gets a longer one (see the
    // request's "Content-Type").
    static constexpr char kBoundary[] = "---------------------------14737809831466499882746641449";
    static constexpr int kJPEGQuality = 60;          // of 100
    static constexpr int kCompanyJPEGQuality = 50;
    static constexpr double kTimeoutInterval = 30.0; // GET, refresh and multipart requests

    static DataStoreClass &sharedInstance();

    // A new session, delivering on the main thread.
    std::shared_ptr<platform::URLSession> gettingURLSession() const;

    // POST of a ready form body (every value already percent-encoded, see FormBody).
    platform::URLRequest FormDataRequest_POST_withParameters(const QString &body, const QString &path) const;
    // GET of an endpoint path with its query (values already escaped).
    platform::URLRequest gettingURLRequest_GET(const QString &pathWithQuery) const;
    // GET without the access token: the token refresh. Its URL holds the refresh token.
    platform::URLRequest RefreshTokenRequest_GET(const QString &pathWithQuery) const;
    // Multipart POST: the text parts in the dictionary's order, then the image (a null image is
    // none) as the part `imageKey` with the file name "image.jpg".
    platform::URLRequest SingleImageUpload_WithParameters(const QJsonObject &parameters, const QImage &image,
                                                          const QString &path, const QString &imageKey) const;
    // POST of the dictionary as compact JSON, without the access token.
    platform::URLRequest gettingURLRequest_POST_withParameters(const QJsonObject &parameters, const QString &path) const;
    // Multipart POST with image i as the part "<prefix>i", file name "image<i>.jpg".
    platform::URLRequest MupltipleImagesUpload_WithParameters(const QJsonObject &parameters, const QList<QImage> &images,
                                                             const QString &path, const QString &imageFilePrefix) const;
    // Multipart POST of a company: each row's "facility_photo" image (a QImage in the map) as
    // "facility_photo<i>", each row's "photo" image as "photo<i>"; without the access token.
    // upload_img and licence_key are accepted and not read.
    platform::URLRequest addCompnay_WithParameters(const QJsonObject &parameters, const QList<QVariantMap> &fac_img,
                                                   const QList<QVariantMap> &prod_img, const QVariant &upload_img,
                                                   const QVariant &licence_key, const QString &path) const;

private:
    DataStoreClass() = default;
};
