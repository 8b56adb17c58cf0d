// The business card editor's endpoints over real HTTP: the card's fields and experience, the
// photo and card image uploads (kept under generated names, refused when they are no image), the
// card image's removal, the pictures replaced or removed going once no card names them, and
// refusals that change nothing.
#include "LocalBackend.h"
#include "support/UploadedPictures.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The multipart body the app sends: CRLF before every boundary, the image as the part "image".
const QByteArray kBoundary = "---------------------------14737809831466499882746641449";

// Builds the multipart body that `upload` posts: one part named `partName` that holds `bytes`. The
// filename sent climbs out of its folder, so a stored path that matches `uploads/<generated>.png`
// shows the backend ignored it. Passing a name other than "image" gives the "no image part" case.
QByteArray imageUploadBody(const QByteArray &partName, const QByteArray &bytes)
{
    return "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + partName
        + "\"; filename=\"../../etc/card.jpg\"\r\n\r\n" + bytes + "\r\n--" + kBoundary + "--\r\n";
}

// A 24×16 picture with one yellow pixel at (3, 4), so a decode that drops or shifts pixels no
// longer compares equal in `samePicture`.
QImage picture()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    image.setPixelColor(3, 4, Qt::yellow);
    return image;
}

// Encodes `image` in `format` into memory through a QBuffer over `bytes`. The same helper gives
// PNG and JPEG bytes, for clean uploads and for ones with text appended.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray png()
{
    return encoded(picture(), "PNG");
}

// CRC-32 over the reflected polynomial 0xEDB88320, as PNG chunks use. `0u - (crc & 1u)` is all
// ones when the low bit is set and zero otherwise, so the polynomial is XORed in only on those
// bits, without a branch. The start value and the final inversion follow the standard; "123456789"
// gives 0xCBF43926.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The small PNG with a head that claims another size: a decoder that trusts it allocates that much.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // The IHDR chunk starts at offset 12. Its type (4 bytes) and data (13 bytes) are exactly what
    // its CRC covers, so `header` is both the part rewritten and the CRC's input. Width sits at
    // offsets 4–7 and height at 8–11, big-endian: 20000 = 0x00004E20 is written as 00 00 4E 20. A
    // stale CRC would let a decoder refuse the file as corrupt, and then the size check would go
    // untested.
    QByteArray bytes = png();
    // Signature (8), chunk length (4), "IHDR" (4), then width and height; the chunk's CRC after its 13 bytes.
    QByteArray header = bytes.mid(12, 4 + 13);
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = char(width >> (24 - 8 * i));
        header[8 + i] = char(height >> (24 - 8 * i));
    }
    const quint32 crc = crc32(header);
    bytes.replace(12, header.size(), header);
    // The new CRC goes in the 4 bytes right after the 17 rewritten ones, at offsets 29 to 32, most
    // significant byte first.
    for (int i = 0; i < 4; ++i)
        bytes[12 + header.size() + i] = char(crc >> (24 - 8 * i));
    return bytes;
}

// Both sides are converted to RGB32, so the format a decoder picks does not matter. Bytes that do
// not decode give a null image, which never equals `picture()`.
bool samePicture(const QByteArray &bytes, const QImage &expected)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32) == expected.convertToFormat(QImage::Format_RGB32);
}

// What one reply held. `envelope` is the body's JSON object, and it is empty when the body is not
// one, as with served image bytes.
struct Answer
{
    int httpStatus = 0;
    QByteArray contentType;
    QByteArray noSniff;
    QByteArray body;
    QJsonObject envelope;
};

// Waits in a local event loop for `finished`, or for 10 seconds at most. The signal is connected
// before `isFinished` is checked, so a reply that finishes in between still ends the loop. An
// already finished reply skips the loop, which would otherwise sit out the whole timeout. After a
// timeout the reply is read as it stands, and its status is then typically 0. `deleteLater` frees
// it once control returns to an event loop.
Answer wait(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Answer answer;
    answer.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.noSniff = reply->rawHeader("X-Content-Type-Options");
    answer.body = reply->readAll();
    answer.envelope = QJsonDocument::fromJson(answer.body).object();
    reply->deleteLater();
    return answer;
}

// Compact JSON, used both as the form payload and as readable text in failure messages.
QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject profile()
{
    return QJsonObject{
        {"professional_name", "Dr Demo"},
        {"business_email", "dr.demo@work.test"},
        {"designation", "Director"},
        {"business_mobile", "7700900555"},
        {"business_location", "Camden, London"},
        {"company_name", "Demo & Sons"},
        {"business_dial_code", "44"},
        {"experience", QJsonArray{QJsonObject{{"company_name", "Northwind"}, {"designation", "Lead"}, {"duration", 4},
                                              {"id", 7}},
                                  QJsonObject{{"company_name", "Contoso"}, {"designation", "Analyst"}, {"duration", "2"}}}},
    };
}

} // namespace

class BusinessCardEndpointsTest : public QObject
{
    Q_OBJECT

private slots:
    // `init` runs before each test function and each data row, so every case starts from a fresh
    // backend with its seeded card. Calls are made as account "101".
    void init()
    {
        m_backend = std::make_unique<LocalBackend>();
        QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
        m_token = m_backend->issueTokens(QStringLiteral("101")).accessToken.toUtf8();
    }
    void cleanup() { m_backend.reset(); }

    // The fields and rows are kept as texts (a number as its digits; keys other than the three of
    // a row are dropped); the card image stays.
    void profileIsSavedAndAnsweredByTheCard()
    {
        // The JSON is percent-encoded into the form field "data". Unencoded, the "&" in "Demo &
        // Sons" would split the form there.
        const QJsonObject saved = postForm("updateBusinessProfile", "data=" + QUrl::toPercentEncoding(jsonText(profile())));
        QVERIFY2(saved.value("status").toBool(), qPrintable(jsonText(saved)));
        QCOMPARE(saved.value("message").toString(), QString("Business profile updated successfully"));

        const QJsonObject card = get("getBusinessProfile").value("data").toObject();
        QCOMPARE(card.value("professional_name").toString(), QString("Dr Demo"));
        QCOMPARE(card.value("company_name").toString(), QString("Demo & Sons"));
        QCOMPARE(card.value("business_dial_code").toString(), QString("44"));
        // The numeric duration 4 comes back as "4", and row one's "id" is gone.
        QCOMPARE(card.value("experience").toArray(),
                 (QJsonArray{QJsonObject{{"company_name", "Northwind"}, {"designation", "Lead"}, {"duration", "4"}},
                             QJsonObject{{"company_name", "Contoso"}, {"designation", "Analyst"}, {"duration", "2"}}}));
        // A profile save leaves the seeded card image untouched.
        QCOMPARE(card.value("business_card").toString(), QString("business/demo-card.jpg"));
    }

    // Each row changes one thing in a valid profile, so each refusal is due to that change. Its
    // message names the field or the experience list.
    void badProfilesAreRefusedAndChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const auto with = [](const QString &key, const QJsonValue &value) {
            QJsonObject changed = profile();
            changed.insert(key, value);
            return "data=" + QUrl::toPercentEncoding(jsonText(changed));
        };
        QTest::newRow("no data") << QByteArray() << "The business card could not be read";
        QTest::newRow("not JSON") << QByteArray("data=%7B%22professional_name") << "The business card could not be read";
        QTest::newRow("a list") << QByteArray("data=%5B%5D") << "The business card could not be read";
        QTest::newRow("field an object") << with("designation", QJsonObject{{"a", 1}})
                                         << "The field \"designation\" is not valid";
        // 501 characters are refused. The exact limit is not probed here.
        QTest::newRow("field too long") << with("company_name", QString(501, 'x'))
                                        << "The field \"company_name\" is not valid";
        QTest::newRow("experience not a list") << with("experience", "Northwind") << "The work experience is not a list";
        QTest::newRow("row not an object") << with("experience", QJsonArray{"Northwind"})
                                           << "A work experience entry is not valid";
        // A fraction is refused, while the whole number 4 in `profile()` is kept.
        QTest::newRow("duration a fraction")
            << with("experience", QJsonArray{QJsonObject{{"company_name", "N"}, {"duration", 2.5}}})
            << "A work experience entry is not valid";
        QJsonArray many;
        for (int i = 0; i < 101; ++i)
            many.append(QJsonObject{{"company_name", "N"}, {"duration", "1"}});
        // 101 rows, one more than the message allows.
        QTest::newRow("too many rows") << with("experience", many) << "At most 100 work experience entries can be kept";
    }
    void badProfilesAreRefusedAndChangeNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The card is read before and after, so a refusal that still saved part of the profile
        // fails the last comparison.
        const QJsonObject before = get("getBusinessProfile").value("data").toObject();
        const QJsonObject answer = postForm("updateBusinessProfile", body);
        QCOMPARE(answer.value("status").toBool(), false);
        QCOMPARE(answer.value("code").toInt(), 400001);
        QCOMPARE(answer.value("message").toString(), message);
        QCOMPARE(get("getBusinessProfile").value("data").toObject(), before);
    }

    // Each upload is kept under a generated name (never the one sent), served at the path it
    // answers, and shown by the card; the removal empties the card image only.
    void photoAndCardImageUploadsAndTheRemoval()
    {
        const QJsonObject photo = upload("updateBusinessImage", "image", png());
        QVERIFY2(photo.value("status").toBool(), qPrintable(jsonText(photo)));
        QCOMPARE(photo.value("message").toString(), QString("Business image updated successfully"));
        const QString photoPath = photo.value("data").toObject().value("business_image").toString();
        // 36 characters of hex digits and dashes, as in a textual UUID, and the ".png" of the
        // bytes rather than the ".jpg" of the filename sent.
        QVERIFY2(QRegularExpression("^uploads/[0-9a-f-]{36}\\.png$").match(photoPath).hasMatch(), qPrintable(photoPath));

        const QJsonObject added = upload("updateBusinessCard", "image", png());
        QVERIFY(added.value("status").toBool());
        QCOMPARE(added.value("message").toString(), QString("Business card updated successfully"));
        const QString cardPath = added.value("data").toObject().value("business_card").toString();
        QVERIFY(cardPath.startsWith("uploads/") && cardPath != photoPath);

        QJsonObject card = get("getBusinessProfile").value("data").toObject();
        QCOMPARE(card.value("business_image").toString(), photoPath);
        QCOMPARE(card.value("business_card").toString(), cardPath);
        // An answered path is served under the base URL plus "/quorvantel/".
        const Answer served = wait(m_manager.get(QNetworkRequest(QUrl(m_backend->baseUrl().toString() + "/quorvantel/" + cardPath))));
        QCOMPARE(served.httpStatus, 200);
        // The comparison is pixel by pixel, which holds because PNG is lossless.
        QVERIFY(samePicture(served.body, picture()));

        const QJsonObject removed = postForm("deleteBusinessCard", QByteArray());
        QVERIFY(removed.value("status").toBool());
        QCOMPARE(removed.value("message").toString(), QString("Business card deleted successfully"));
        card = get("getBusinessProfile").value("data").toObject();
        QCOMPARE(card.value("business_card").toString(), QString());
        QCOMPARE(card.value("business_image").toString(), photoPath);
        // "Product Manager" is the seeded designation: the removal leaves other fields as they
        // were.
        QCOMPARE(card.value("designation").toString(), QString("Product Manager"));
    }

    void uploadsThatAreNoImageAreRefused_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("partName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A valid PNG followed by 10 MiB of filler, so the size alone causes the refusal.
        const QByteArray tooLarge = png() + QByteArray(10 * 1024 * 1024, 'x');
        // Both upload endpoints get the same three rows. The endpoint name prefixes each row tag
        // to keep the tags distinct.
        for (const QString endpoint : {"updateBusinessImage", "updateBusinessCard"}) {
            const QByteArray name = endpoint.toLatin1();
            QTest::newRow(name + ": text named .jpg") << endpoint << QByteArray("image") << QByteArray("not a picture")
                                                      << "The file is not a JPEG, PNG or GIF image";
            QTest::newRow(name + ": over the limit") << endpoint << QByteArray("image") << tooLarge
                                                     << "The image is larger than 10 MB";
            // A valid PNG under the part name "photo", so only the missing "image" part causes the
            // refusal.
            QTest::newRow(name + ": no image part") << endpoint << QByteArray("photo") << png() << "Please choose an image";
        }
    }
    void uploadsThatAreNoImageAreRefused()
    {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, partName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // As with the profile refusals, the card must come back exactly as before.
        const QJsonObject before = get("getBusinessProfile").value("data").toObject();
        const QJsonObject answer = upload(endpoint, partName, bytes);
        QCOMPARE(answer.value("status").toBool(), false);
        QCOMPARE(answer.value("message").toString(), message);
        QCOMPARE(get("getBusinessProfile").value("data").toObject(), before);
    }

    // An upload is judged by decoding it: a head that claims a huge picture is refused before
    // any decode, and what is kept and served is the picture encoded afresh, so bytes hidden after
    // it go nowhere; it is served as the type it is, which no client is to second-guess.
    void uploadsAreDecodedWithinBoundsAndKeptEncodedAfresh_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each claimed size exceeds the bytes sent, so refusing it shows the size was judged from
        // the header alone. 9000×10 has one side past 8192 but only 90,000 pixels. 7000×7000 keeps
        // both sides under 8192 but has 49 megapixels.
        QTest::addColumn<QString>("refusal"); // empty: kept
        QTest::addColumn<QByteArray>("servedType");
        const QString tooLarge = "The image is larger than 8192 × 8192 pixels or 40 megapixels";
        QTest::newRow("20000 x 20000 PNG") << pngClaiming(20000, 20000) << tooLarge << QByteArray();
        QTest::newRow("one side too long") << pngClaiming(9000, 10) << tooLarge << QByteArray();
        QTest::newRow("too many pixels") << pngClaiming(7000, 7000) << tooLarge << QByteArray();
        // Valid picture data followed by markup. The upload is kept, and the served copy must hold
        // no "<html", so only the re-encoded picture was stored.
        QTest::newRow("PNG with a page after it") << png() + "<html><script>alert(1)</script></html>" << QString()
                                                  << QByteArray("image/png");
        QTest::newRow("JPEG with a page after it") << encoded(picture(), "JPEG") + "<html><script>alert(1)</script></html>"
                                                   << QString() << QByteArray("image/jpeg");
        // A GIF signature with nothing decodable after it is refused as unreadable, not as an
        // unknown type.
        QTest::newRow("GIF head, no picture") << QByteArray("GIF89a<html></html>") << "The image could not be read"
                                              << QByteArray();
    }
    void uploadsAreDecodedWithinBoundsAndKeptEncodedAfresh()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QFETCH(QByteArray, servedType);
        const QJsonObject before = get("getBusinessProfile").value("data").toObject();
        const QJsonObject answer = upload("updateBusinessCard", "image", bytes);
        // The refusal branch returns early. The rest checks only what was kept.
        if (!refusal.isEmpty()) {
            QCOMPARE(answer.value("status").toBool(), false);
            QCOMPARE(answer.value("message").toString(), refusal);
            QCOMPARE(get("getBusinessProfile").value("data").toObject(), before);
            return;
        }
        QVERIFY2(answer.value("status").toBool(), qPrintable(jsonText(answer)));
        const QString path = answer.value("data").toObject().value("business_card").toString();
        const Answer served = wait(m_manager.get(QNetworkRequest(QUrl(m_backend->baseUrl().toString() + "/quorvantel/" + path))));
        QCOMPARE(served.httpStatus, 200);
        QCOMPARE(served.contentType, servedType);
        QCOMPARE(served.noSniff, QByteArray("nosniff"));
        QVERIFY(!served.body.contains("<html"));
        // Only the size is compared, since the JPEG row is lossy.
        QCOMPARE(QImage::fromData(served.body).size(), picture().size());
    }

    // A picture replaced or deleted goes once no card names it: its address answers 404, and the
    // uploads folder and its rows hold exactly the pictures the cards name. One that another card
    // names too stays.
    void droppedPicturesGo_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("removal"); // empty: a second upload replaces the first
        QTest::addColumn<bool>("namedElsewhere");
        // The second step is a replacing upload when `removal` is empty, and the named endpoint
        // otherwise. The last row has account "102" name the first picture too.
        QTest::newRow("photo replaced") << "updateBusinessImage" << QString() << false;
        QTest::newRow("card replaced") << "updateBusinessCard" << QString() << false;
        QTest::newRow("card deleted") << "updateBusinessCard" << "deleteBusinessCard" << false;
        QTest::newRow("photo another card names, replaced") << "updateBusinessImage" << QString() << true;
    }
    void droppedPicturesGo()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, removal);
        QFETCH(bool, namedElsewhere);
        const QString first = uploadedPath(upload(endpoint, "image", png()));
        QVERIFY(first.startsWith("uploads/"));
        if (namedElsewhere) {
            // Account "102" names the same file through the backend's state directly, not over
            // HTTP.
            Account &other = *m_backend->state().accountById("102");
            other.record.insert("business_image", first);
            QVERIFY(m_backend->state().saveAccount(other));
        }
        const QJsonObject answer = removal.isEmpty() ? upload(endpoint, "image", png()) : postForm(removal, QByteArray());
        QVERIFY2(answer.value("status").toBool(), qPrintable(jsonText(answer)));

        QCOMPARE(servedStatus(first), namedElsewhere ? 200 : 404);
        // The union of what both accounts name. The uploads folder and the stored rows must equal
        // it exactly, so a leftover file or row fails as surely as a missing one.
        const QSet<QString> named = uploadedpictures::namedBy(*m_backend->state().accountById("101"))
            + uploadedpictures::namedBy(*m_backend->state().accountById("102"));
        QCOMPARE(named.contains(first), namedElsewhere);
        QCOMPARE(uploadedpictures::files(*m_backend), named);
        QCOMPARE(uploadedpictures::rows(*m_backend), named);
    }

    // A change the database refuses keeps the picture it would have replaced or removed, and
    // keeps nothing of the upload it brought.
    void aRefusedSaveLosesNoPicture()
    {
        const QString card = uploadedPath(upload("updateBusinessCard", "image", png()));
        QVERIFY(card.startsWith("uploads/"));
        // The first card is saved before writes are refused, so there is a picture to lose.
        refuseAccountWrites();
        // A replacing upload, then a removal; each must fail with the generic error code.
        for (const QJsonObject &answer : {upload("updateBusinessCard", "image", png()), postForm("deleteBusinessCard", {})}) {
            QCOMPARE(answer.value("code").toInt(), 500001);
            QCOMPARE(answer.value("message").toString(), QString("Something went wrong, please try again"));
        }
        QCOMPARE(get("getBusinessProfile").value("data").toObject().value("business_card").toString(), card);
        QCOMPARE(servedStatus(card), 200);
        // The refused upload's file is not kept: only the first card remains on disk and in the
        // rows.
        QCOMPARE(uploadedpictures::files(*m_backend), QSet<QString>{card});
        QCOMPARE(uploadedpictures::rows(*m_backend), QSet<QString>{card});
    }

    void signedOutCallersGetTheExpiredTokenCode()
    {
        // An unreadable token gets code 410000 from the form endpoints and from the upload alike.
        m_token = "not-a-token";
        for (const QString endpoint : {"updateBusinessProfile", "deleteBusinessCard"})
            QCOMPARE(postForm(endpoint, "data=%7B%7D").value("code").toInt(), 410000);
        QCOMPARE(upload("updateBusinessCard", "image", png()).value("code").toInt(), 410000);
        // Read through the backend's state, since a read over HTTP would be refused with this
        // token too.
        QCOMPARE(m_backend->state().accountById("101")->businessCard.value("business_card").toString(),
                 QString("business/demo-card.jpg"));
    }

private:
    // Every API call carries the token raw in the "authentication" header. `m_token` is set in
    // `init` and replaced only by the signed-out test.
    QNetworkRequest request(const QString &endpoint) const
    {
        QNetworkRequest request(QUrl(m_backend->baseUrl().toString() + QStringLiteral("/quorvantel/api/") + endpoint));
        request.setRawHeader("authentication", m_token);
        return request;
    }
    QJsonObject get(const QString &endpoint) { return wait(m_manager.get(request(endpoint))).envelope; }
    QJsonObject postForm(const QString &endpoint, const QByteArray &body)
    {
        QNetworkRequest r = request(endpoint);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return wait(m_manager.post(r, body)).envelope;
    }
    QJsonObject upload(const QString &endpoint, const QByteArray &partName, const QByteArray &bytes)
    {
        QNetworkRequest r = request(endpoint);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + kBoundary);
        return wait(m_manager.post(r, imageUploadBody(partName, bytes))).envelope;
    }

    // Prefers "business_card" when the answer holds it, else "business_image". It gives an empty
    // string when neither is there, which the `startsWith` checks then refuse.
    static QString uploadedPath(const QJsonObject &answer)
    {
        const QJsonObject data = answer.value("data").toObject();
        return data.value(data.contains("business_card") ? "business_card" : "business_image").toString();
    }
    int servedStatus(const QString &path)
    {
        return wait(m_manager.get(QNetworkRequest(QUrl(m_backend->baseUrl().toString() + "/quorvantel/" + path)))).httpStatus;
    }
    // Every later write of an account fails, as on a full disk; what else the database holds
    // can still change.
    void refuseAccountWrites()
    {
        // A separate, named connection leaves the backend's own connection alone. The inner block
        // destroys `db` and `query` before `removeDatabase`, which Qt requires for a connection
        // still in use.
        const QString connection = QStringLiteral("refusal");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            // The same database file the backend opens, found from its state folder.
            db.setDatabaseName(QDir(m_backend->state().folder()).filePath(BackendDatabase::fileName()));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The trigger aborts only UPDATEs on `accounts`. Inserts and other tables still
            // change.
            QVERIFY(query.exec("CREATE TRIGGER refuse_account_writes BEFORE UPDATE ON accounts"
                               " BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        }
        QSqlDatabase::removeDatabase(connection);
    }

    std::unique_ptr<LocalBackend> m_backend;
    // One manager serves every test. Each request names the current backend's URL, so nothing
    // carries over between tests.
    QNetworkAccessManager m_manager;
    QByteArray m_token;
};

QTEST_MAIN(BusinessCardEndpointsTest)
#include "tst_businesscardendpoints.moc"
