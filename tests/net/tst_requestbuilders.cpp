// The request builders and the URL session, checked on the wire: the bytes and headers the local
// backend received (its journal), the percent-encoding of form values, and what a completion gets.
#include "support/BackendFixture.h"
#include "core/net/BackendSettings.h"
#include "core/net/FormBody.h"
#include "platform/foundation/DebugLog.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

using platform::URLRequest;

namespace {

// The fixed boundary the builders write multipart bodies with; the forged-boundary test expects
// the boundary actually used to start with it and be longer.
const QByteArray B(DataStoreClass::kBoundary);

// One flat colour at a small default size (8 by 6), so the expected JPEG bytes can be made again
// by re-encoding the same image.
QImage sampleImage(QColor colour, QSize size = QSize(8, 6))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes into memory; tests compare these bytes with the uploaded part, which holds only if
// encoding the same image at the same quality gives the same bytes.
QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// Header names compare case-insensitively, as in HTTP, so a second Content-Length line in any
// spelling makes the count 2, which a single lookup would not show.
int headerCount(const ReceivedRequest &request, const QByteArray &name)
{
    int count = 0;
    for (const auto &header : request.headers)
        count += header.first.compare(name, Qt::CaseInsensitive) == 0;
    return count;
}

// Parts in the order they arrived, file parts as "name|filename", so one list comparison checks
// order, names and file names together.
QStringList partNames(const ReceivedRequest &request)
{
    QStringList names;
    for (const MultipartPart &part : request.parts)
        names << (part.hasFilename ? part.name + "|" + part.filename : part.name);
    return names;
}

} // namespace

class RequestBuildersTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;
    // A shared singleton; the token it sends comes from StoreManager's global_auth_key, so a test
    // that changes that key must set it back.
    DataStoreClass &builder = DataStoreClass::sharedInstance();

    // The journal is cleared first, so entry 0 is this request. A failure only warns: value(0)
    // then yields a default ReceivedRequest, and the caller's comparisons fail with the details.
    ReceivedRequest sendAndReceive(const URLRequest &request)
    {
        m_backend->clearJournal();
        const backendfixture::Completion completion = backendfixture::send(request);
        // A size other than 1 also catches a request that was sent twice.
        if (!completion.done || completion.error || m_backend->journal().size() != 1)
            qWarning() << "request did not reach the backend" << request.URL;
        return m_backend->journal().value(0);
    }

private slots:
    void initTestCase()
    {
        // One backend serves every test function and lives as long as the test object.
        m_backend = backendfixture::startBackend();
        // A known token, so tests can compare the authentication header with "access-token-1".
        StoreManager::shared()->global_auth_key = QStringLiteral("access-token-1");
    }

    void formValuesArePercentEncoded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        // Only letters, digits and "-._~" pass through; everything else is escaped.
        QTest::newRow("unreserved stay") << "AZaz09-._~" << "AZaz09-._~";
        QTest::newRow("pair separators") << "a&b=c" << "a%26b%3Dc";
        // A plus sign becomes %2B, so the backend cannot read it as a space.
        QTest::newRow("plus is not a space") << "1+1" << "1%2B1";
        // The percent sign is escaped as well, giving 100%25; the hash becomes %23, followed by
        // the 1.
        QTest::newRow("percent and hash") << "100%#1" << "100%25%231";
        // Spaces become %20 each, never "+", and leading or trailing ones are kept.
        QTest::newRow("spaces") << "Ada  Lovelace " << "Ada%20%20Lovelace%20";
        QTest::newRow("path and query marks") << "/?;:@,$!*'()" << "%2F%3F%3B%3A%40%2C%24%21%2A%27%28%29";
        // Each character is escaped per UTF-8 byte: ë is C3 AB and € is E2 82 AC.
        QTest::newRow("non-ASCII as UTF-8") << QString::fromUtf8("Zoë €") << "Zo%C3%AB%20%E2%82%AC";
        QTest::newRow("line breaks") << "a\r\nb" << "a%0D%0Ab";
        QTest::newRow("empty") << "" << "";
    }

    void formValuesArePercentEncoded()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(FormBody::encode(value), encoded);
    }

    // The body goes out byte for byte, with its length, the form type and the access token, and
    // the backend reads back exactly the values that were put in.
    void formPostSendsTheBodyAsGiven()
    {
        // Values hold the pair separators, a literal escape and a non-ASCII letter, and the empty
        // value checks that "empty=" keeps its equals sign.
        const QList<QPair<QString, QString>> pairs = {{"user_name", "ann & bob=1"},
                                                      {"full_name", "1+1 %41 #tag"},
                                                      {"city", QString::fromUtf8("Zürich")},
                                                      {"empty", ""}};
        const QString body = FormBody::build(pairs);
        // For example, "%41" goes out as "%2541", so the backend reads "%41" back rather than "A".
        QCOMPARE(body, QString("user_name=ann%20%26%20bob%3D1&full_name=1%2B1%20%2541%20%23tag&city=Z%C3%BCrich&empty="));

        // Created before the send, so it records the builder's log lines.
        harness::LogCapture log;
        const ReceivedRequest received = sendAndReceive(builder.FormDataRequest_POST_withParameters(body, "echo"));
        QCOMPARE(received.method, QByteArray("POST"));
        QCOMPARE(received.endpoint, QString("echo"));
        // The encoded body is pure ASCII, so its Latin-1 bytes are exactly its characters.
        QCOMPARE(received.body, body.toLatin1());
        // Content-Length is the character count, which equals the byte count here only because the
        // body is ASCII.
        QCOMPARE(received.header("content-length"), QByteArray::number(body.size()));
        QCOMPARE(headerCount(received, "content-length"), 1);
        QCOMPARE(received.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(received.header("authentication"), QByteArray("access-token-1"));
        // The parsed fields equal the pairs in order, the empty value included.
        QCOMPARE(received.formFields, pairs);
        // The URL is logged, the body is not.
        QVERIFY(log.all().contains("URL : " + BackendSettings::apiBase() + "echo\n\n"));
        // "bob" occurs only in the body, so its absence shows the body is not logged.
        QVERIFY(!log.all().contains("bob"));
    }

    void nonAsciiInAFormBodyDoesNotBreakTheRequest()
    {
        const ReceivedRequest received =
            sendAndReceive(builder.FormDataRequest_POST_withParameters(QString::fromUtf8("name=Zoë"), "echo"));
        // The non-ASCII letter arrives as one "?", so the 8-character string becomes 8 bytes.
        QCOMPARE(received.body, QByteArray("name=Zo?"));
        // The length still matches the bytes sent, so the request is not cut short or padded.
        QCOMPARE(received.header("content-length"), QByteArray("8"));
    }

    // Every request but the refresh carries the access token as it stands, also when it is "".
    void requestsCarryTheCurrentAccessToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("token") << "tok-2";
        // The empty row checks that the header is still sent, with an empty value.
        QTest::newRow("empty") << "";
    }

    void requestsCarryTheCurrentAccessToken()
    {
        QFETCH(QString, token);
        StoreManager::shared()->global_auth_key = token;
        // One request from each builder that is expected to carry the token; the uploads have no
        // parts and no image.
        const QList<URLRequest> requests = {
            builder.gettingURLRequest_GET("echo?customer_id=7"),
            builder.FormDataRequest_POST_withParameters("a=1", "echo"),
            builder.SingleImageUpload_WithParameters({}, QImage(), "echo", "image"),
            builder.MupltipleImagesUpload_WithParameters({}, {}, "echo", "photo"),
        };
        for (const URLRequest &request : requests) {
            const ReceivedRequest received = sendAndReceive(request);
            // The message names the method of the request that failed.
            QVERIFY2(received.hasHeader("authentication"), received.method.constData());
            QCOMPARE(received.header("authentication"), token.toUtf8());
        }
        // Reached only when every check passed, because a failed check returns from the function.
        StoreManager::shared()->global_auth_key = QStringLiteral("access-token-1");
    }

    void getSendsThePathAndQueryAsGiven()
    {
        harness::LogCapture log;
        // The caller encodes the value, and the builder passes the query on unchanged.
        const URLRequest request = builder.gettingURLRequest_GET("echo?customer_id=" + FormBody::encode("12&x=3"));
        // Thirty seconds.
        QCOMPARE(request.timeoutInterval, 30.0);
        const ReceivedRequest received = sendAndReceive(request);
        QCOMPARE(received.method, QByteArray("GET"));
        QCOMPARE(received.rawQuery, QByteArray("customer_id=12%26x%3D3"));
        QCOMPARE(received.queryValue("customer_id"), QString("12&x=3"));
        // A GET logs "URL is : ", where the form POST logs "URL : ".
        QVERIFY(log.all().contains("URL is : " + BackendSettings::apiBase() + "echo?customer_id=12%26x%3D3"));
    }

    void refreshGetCarriesNoAccessTokenAndIsNotLogged()
    {
        harness::LogCapture log;
        // The token arrives already encoded, and the backend decodes "%2B" to "+".
        const URLRequest request = builder.RefreshTokenRequest_GET("getToken?refresh_token=r%2Bt&customer_id=101");
        QCOMPARE(request.timeoutInterval, 30.0);
        const ReceivedRequest received = sendAndReceive(request);
        QCOMPARE(received.endpoint, QString("getToken"));
        QVERIFY(!received.hasHeader("authentication"));
        QCOMPARE(received.queryValue("refresh_token"), QString("r+t"));
        // Neither the encoded token nor the endpoint name appears, so this URL is not logged at
        // all.
        QVERIFY(!log.all().contains("r%2Bt"));
        QVERIFY(!log.all().contains("getToken"));
    }

    void multipartWithoutPartsIsTheClosingBoundaryAlone()
    {
        const ReceivedRequest received =
            sendAndReceive(builder.SingleImageUpload_WithParameters({}, QImage(), "echo", "image"));
        // Each delimiter starts with CRLF, so an empty multipart body is that CRLF plus the
        // closing delimiter.
        QCOMPARE(received.body, "\r\n--" + B + "--\r\n");
        QCOMPARE(received.header("content-type"), "multipart/form-data; boundary=" + B);
        // The length is checked against the body as received.
        QCOMPARE(received.header("content-length"), QByteArray::number(received.body.size()));
    }

    void multipartPutsTextPartsThenTheImage()
    {
        const QImage image = sampleImage(Qt::red);
        harness::LogCapture log;
        const ReceivedRequest received = sendAndReceive(
            builder.SingleImageUpload_WithParameters({{"friendly_status", "1"}}, image, "echo", "image"));

        // Parts are CRLF, "--", boundary, CRLF, the disposition and a blank line, then the
        // content; the image is encoded at quality 60 with the fixed file name "image.jpg".
        const QByteArray expected = "\r\n--" + B + "\r\nContent-Disposition: form-data; name=\"friendly_status\"\r\n\r\n1"
                                    + "\r\n--" + B
                                    + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"image.jpg\"\r\n\r\n"
                                    + jpeg(image, 60) + "\r\n--" + B + "--\r\n";
        QCOMPARE(received.body, expected);
        QCOMPARE(partNames(received), QStringList({"friendly_status", "image|image.jpg"}));
        // The image part carries no Content-Type header.
        QVERIFY(received.part("image")->contentType.isEmpty());
        // The part bytes decode to an image of the original size.
        QCOMPARE(QImage::fromData(received.part("image")->bytes, "JPEG").size(), image.size());
        // Each text part and the image key are logged as whole lines.
        QVERIFY(log.lines().contains("friendly_status :: 1"));
        QVERIFY(log.lines().contains("Image Key ::image"));
    }

    void multipartTextPartsFollowTheDictionaryOrderAndMaskSecrets()
    {
        harness::LogCapture log;
        // Inserted in the order b_name, a_count, password, but QJsonObject keeps its keys sorted,
        // so the parts go out alphabetically.
        const QJsonObject parts{{"b_name", "Ann"}, {"a_count", 3}, {"password", "pw-secret-9"}};
        const ReceivedRequest received =
            sendAndReceive(builder.SingleImageUpload_WithParameters(parts, QImage(), "echo", "image"));
        QCOMPARE(partNames(received), QStringList({"a_count", "b_name", "password"}));
        // The number 3 is sent as the text "3".
        QCOMPARE(received.field("a_count"), QString("3"));
        QCOMPARE(received.field("password"), QString("pw-secret-9"));
        // The key of a secret is logged, its value is not.
        QVERIFY(log.all().contains("password :"));
        QVERIFY(!log.all().contains("pw-secret-9"));
    }

    // A user's text that holds the boundary line (a status, say) cannot end its part early or forge
    // another: the body is written with a boundary that no part holds, and every text comes back whole.
    void aTextHoldingTheBoundaryGetsAnotherBoundary()
    {
        // If the builder used B here, the backend would read an extra part that sets remove_image
        // to 1.
        const QString forged = "before\r\n--" + QString::fromLatin1(B)
                               + "\r\nContent-Disposition: form-data; name=\"remove_image\"\r\n\r\n1";
        const QJsonObject parts{{"friendly_status", forged}, {"remove_image", "0"}};
        const ReceivedRequest received =
            sendAndReceive(builder.SingleImageUpload_WithParameters(parts, sampleImage(Qt::red), "echo", "image"));
        QCOMPARE(partNames(received), QStringList({"friendly_status", "remove_image", "image|image.jpg"}));
        QCOMPARE(received.field("friendly_status"), forged);
        // Still "0", so the forged part was not read as a field.
        QCOMPARE(received.field("remove_image"), QString("0"));
        const QByteArray boundary = MultipartParser::boundaryOf(received.header("content-type"));
        // At most 70 characters, the MIME limit for a boundary.
        QVERIFY(boundary.startsWith(B) && boundary.size() > B.size() && boundary.size() <= 70);
        QVERIFY(!forged.toUtf8().contains(boundary));
    }

    // The builders no screen uses: names, file names, JPEG qualities and which carry the token.
    void otherBuilders()
    {
        // Different colours and sizes make the two JPEGs differ, so a swapped order would show.
        const QImage red = sampleImage(Qt::red), blue = sampleImage(Qt::blue, QSize(4, 4));

        ReceivedRequest received = sendAndReceive(
            builder.MupltipleImagesUpload_WithParameters({{"title", "x"}}, {red, blue}, "echo", "photo"));
        // Here both the part name and the file name take the image's index.
        QCOMPARE(partNames(received), QStringList({"title", "photo0|image0.jpg", "photo1|image1.jpg"}));
        QCOMPARE(received.part("photo1")->bytes, jpeg(blue, 60));
        QVERIFY(received.hasHeader("authentication"));

        // Each map's key takes its index within its own list, the file name stays "image.jpg", and
        // the quality is 50.
        const QList<QVariantMap> facilities = {{{"facility_photo", red}}, {{"facility_photo", blue}}};
        const QList<QVariantMap> products = {{{"photo", blue}}};
        received = sendAndReceive(builder.addCompnay_WithParameters({{"company", "Acme"}}, facilities, products,
                                                                    QVariant(), QVariant(), "echo"));
        QCOMPARE(partNames(received), QStringList({"company", "facility_photo0|image.jpg", "facility_photo1|image.jpg",
                                                   "photo0|image.jpg"}));
        QCOMPARE(received.part("facility_photo0")->bytes, jpeg(red, 50));
        // No text holds B, so the fixed boundary is kept.
        QCOMPARE(received.header("content-type"), "multipart/form-data; boundary=" + B);
        QVERIFY(!received.hasHeader("authentication"));

        received = sendAndReceive(builder.gettingURLRequest_POST_withParameters({{"a", 1}, {"b", "two"}}, "echo"));
        // Compact JSON, with keys in sorted order.
        QCOMPARE(received.body, QByteArray(R"({"a":1,"b":"two"})"));
        // Compared byte for byte as the builder writes it.
        QCOMPARE(received.header("content-type"), "Application/json; boundary=" + B);
        QVERIFY(!received.hasHeader("authentication"));
    }

    // An HTTP error status is an answer, not a transport error; a path that makes no URL is one.
    void completionsTellAnswersFromTransportErrors()
    {
        // Sent directly, since the completion is what this test checks.
        const backendfixture::Completion unknown = backendfixture::send(builder.gettingURLRequest_GET("noSuchEndpoint"));
        QVERIFY(unknown.done);
        QVERIFY(!unknown.error);
        QCOMPARE(unknown.response.statusCode, 404);
        // A 404 still delivers its JSON body, with status false.
        QCOMPARE(QJsonDocument::fromJson(unknown.data).object().value("status"), QJsonValue(false));

        // Cleared, so an empty journal afterwards shows nothing was sent.
        m_backend->clearJournal();
        // A space, quote and braces in the path give no usable URL: the completion reports an
        // error with no data.
        const backendfixture::Completion invalid = backendfixture::send(builder.gettingURLRequest_GET("bad path\"{}"));
        QVERIFY(invalid.done);
        QVERIFY(invalid.error);
        QVERIFY(invalid.data.isEmpty());
        QVERIFY(m_backend->journal().isEmpty());

        m_backend->dropOnce("echo");
        // The dropped connection ends as an error, yet the completion still runs.
        const backendfixture::Completion dropped = backendfixture::send(builder.gettingURLRequest_GET("echo"));
        QVERIFY(dropped.done);
        QVERIFY(dropped.error);
    }
};

// Q_OBJECT sits in this .cpp file, so the generated moc file is included at the end.
QTEST_MAIN(RequestBuildersTest)
#include "tst_requestbuilders.moc"
