// The local backend's own-friendly-card endpoints, sent as the app sends them: the form save and
// what it refuses, the phone number that only a one-time password asked for by the same customer
// can change, and the uploaded photo and status image (stored under generated names, checked to be
// images, served back at the paths the answers give, gone once replaced or removed).
#include "core/net/BackendSettings.h"
#include "core/net/FormBody.h"
#include "support/BackendFixture.h"
#include "support/UploadedPictures.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

using backendfixture::send;

namespace {

// Parses the reply body as one JSON object. A body that is not a JSON object gives an empty
// object, whose "status" reads as false, so a broken reply fails the checks as a refusal would.
QJsonObject envelope(const backendfixture::Completion &completion)
{
    return QJsonDocument::fromJson(completion.data).object();
}

// Every check accepts this card, and the tests change one key of it at a time. The gender list
// repeats "2" and mixes in a number, so the save test can see ids stored as text with the repeat
// dropped.
QJsonObject validCard()
{
    return {{"full_name", "Demo User"},     {"nick_name", "Demo"},
            {"email", "demo@quorvantel.test"}, {"location", "Camden"},
            {"business_mobile", "9876543210"}, {"hobbies", QJsonArray({"Chess"})},
            {"gender_interests", QJsonArray({"2", 5, "2"})}, {"rel_status", "1"},
            {"is_rel_open", "2"}};
}

// The served picture is checked to decode back to this 40 by 30 size.
QImage picture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class PersonalCardEndpointsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalBackend> m_backend;
    DataStoreClass &builder = DataStoreClass::sharedInstance();

    // The account is dereferenced at once, so the id must exist in the loaded fixture.
    Account &account(const QString &id) { return *m_backend->state().accountById(id); }

    // The whole card goes as compact JSON text in a single "data" form field.
    QJsonObject save(const QJsonObject &card)
    {
        const QString data = QString::fromUtf8(QJsonDocument(card).toJson(QJsonDocument::Compact));
        return envelope(send(builder.FormDataRequest_POST_withParameters(FormBody::build({{"data", data}}),
                                                                         "updatePersonalProfile")));
    }

    QJsonObject post(const QString &endpoint, const QList<QPair<QString, QString>> &form)
    {
        return envelope(send(builder.FormDataRequest_POST_withParameters(FormBody::build(form), endpoint)));
    }

    // A code for the number asked as the app's phone change asks it, verified: its otp_id.
    QString verifiedChange(const QString &customerId, const QString &mobile)
    {
        // The customer id ties the code to who asked for it; an empty id asks as a registration
        // does.
        const QJsonObject sent = post("sendOtp", {{"mobile_no", mobile}, {"dial_code", "91"}, {"customer_id", customerId}});
        // A refused send only warns here; the caller's check for an empty otp_id is what fails the
        // test.
        if (!sent.value("status").toBool())
            qWarning("sendOtp: %s", qPrintable(sent.value("message").toString()));
        // The code is read back from the backend's SMS record for this dial code and number.
        const QString code = m_backend->state().sms().lastOneTimePassword("91", mobile);
        // verifyOtp carries no customer id; a failed verification has no "otp_id", which yields an
        // empty string.
        return post("verifyOtp", {{"mobile_no", mobile}, {"otp", code}, {"dial_code", "91"}})
            .value("data").toObject().value("otp_id").toString();
    }

private slots:
    void initTestCase() { m_backend = backendfixture::startBackend(); }

    void init()
    {
        // Reloading the fixture undoes what the previous test saved, and signing in as 101 makes
        // the requests below act on account 101 until a test signs in as someone else.
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
        backendfixture::signIn(*m_backend, "101");
    }

    void saveStoresTheCardWithIdsAsTextOnce()
    {
        const QJsonObject answer = save(validCard());
        QVERIFY2(answer.value("status").toBool(), qPrintable(answer.value("message").toString()));
        // This reads the backend's state, not the answer, so it checks what was stored.
        const QJsonObject card = account("101").personalProfile();
        QCOMPARE(card.value("location").toString(), QString("Camden"));
        QCOMPARE(card.value("hobbies").toArray(), QJsonArray({"Chess"}));
        // Sent as "2", 5, "2": the number becomes "5", the second "2" is dropped, and first-seen
        // order is kept.
        QCOMPARE(card.value("gender_interests").toArray(), QJsonArray({"2", "5"}));
        QCOMPARE(card.value("rel_status").toString(), QString("1"));
        QCOMPARE(card.value("is_rel_open").toString(), QString("2"));
        // The personal number is no business number.
        QCOMPARE(account("101").businessProfile().value("business_mobile").toString(), QString("7400900101"));
    }

    void saveRefusals_data()
    {
        // Each row puts one bad value into the valid card and names the exact message the answer
        // must carry.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "full_name" << QJsonValue("  ") << "Please enter all fields";
        QTest::newRow("no address") << "email" << QJsonValue("demo") << "Invalid email address";
        QTest::newRow("another's address") << "email" << QJsonValue("sara@quorvantel.test") << "This email is already registered";
        QTest::newRow("number not verified") << "business_mobile" << QJsonValue("9000000001") << "Please verify phone number";
        // One blank entry refuses the whole list; the next row shows that a plain string in place
        // of a list gets the same message.
        QTest::newRow("empty hobby") << "hobbies" << QJsonValue(QJsonArray({"Chess", " "})) << "Please enter hobbies";
        QTest::newRow("hobbies no list") << "hobbies" << QJsonValue("Chess") << "Please enter hobbies";
        QTest::newRow("gender id 11") << "gender_interests" << QJsonValue(QJsonArray({"11"})) << "Invalid gender interests";
        QTest::newRow("relationship 2") << "rel_status" << QJsonValue("2") << "Invalid relationship status";
        QTest::newRow("too long") << "location" << QJsonValue(QString(201, 'x')) << "location is too long";
    }
    void saveRefusals()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, message);
        // For this row the address is swapped for account 102's stored email, so the duplicate
        // check meets an address that is registered in the fixture.
        if (key == "email" && value == QJsonValue("sara@quorvantel.test"))
            value = account("102").record.value("email");
        // This snapshot lets the last check show that a refused save changes nothing.
        const QJsonObject before = account("101").personalProfile();
        QJsonObject card = validCard();
        card.insert(key, value);
        const QJsonObject answer = save(card);
        QVERIFY(!answer.value("status").toBool());
        QCOMPARE(answer.value("message").toString(), message);
        QCOMPARE(account("101").personalProfile(), before);
    }

    // The verification of a phone change belongs to the customer who asked for it.
    void updateMobileOnlyForTheCustomerWhoAsked()
    {
        const QString otpId = verifiedChange("101", "9812345670");
        QVERIFY(!otpId.isEmpty());

        // Customer 102 holds the same otp_id but did not ask for it, so the change is refused and
        // 102's number stays as it was.
        backendfixture::signIn(*m_backend, "102");
        QJsonObject answer = post("updateMobile", {{"otp_id", otpId}});
        QVERIFY(!answer.value("status").toBool());
        QCOMPARE(answer.value("message").toString(), QString("Mobile number not verified, please verify it."));
        QVERIFY(account("102").record.value("mobile").toString() != "9812345670");

        backendfixture::signIn(*m_backend, "101");
        answer = post("updateMobile", {{"otp_id", otpId}});
        QVERIFY2(answer.value("status").toBool(), qPrintable(answer.value("message").toString()));
        QCOMPARE(account("101").record.value("mobile").toString(), QString("9812345670"));
        // The dial code given to sendOtp is stored along with the number.
        QCOMPARE(account("101").record.value("dial_code").toString(), QString("91"));
        // Spent: once only.
        QVERIFY(!post("updateMobile", {{"otp_id", otpId}}).value("status").toBool());

        // A verification made for a registration (no customer) changes no one's number.
        const QString registration = verifiedChange(QString(), "9812345671");
        // Asked with no customer id, the code still verifies, but updateMobile refuses it and
        // 101's new number stays.
        QVERIFY(!registration.isEmpty());
        QVERIFY(!post("updateMobile", {{"otp_id", registration}}).value("status").toBool());
        QCOMPARE(account("101").record.value("mobile").toString(), QString("9812345670"));
    }

    // An uploaded photo is kept under a generated name whatever the request calls it, and served.
    void photoUploadIsStoredAndServed()
    {
        // The builder names the file part "image.jpg"; the next line renames it to a path that
        // climbs out of the upload folder.
        platform::URLRequest request =
            builder.SingleImageUpload_WithParameters({}, picture(), "updatePersonalImage", "image");
        request.HTTPBody.replace("filename=\"image.jpg\"", "filename=\"../../etc/passwd.jpg\"");
        const QJsonObject answer = envelope(send(request));
        QVERIFY2(answer.value("status").toBool(), qPrintable(answer.value("message").toString()));
        const QString path = account("101").record.value("personal_image").toString();
        // The stored name is generated: it sits under uploads/, ends in .jpg and takes nothing
        // from the name the request gave.
        QVERIFY(path.startsWith("uploads/") && path.endsWith(".jpg") && !path.contains("passwd"));
        QCOMPARE(answer.value("data").toObject().value("personal_image").toString(), path);

        // The path from the answer, appended to the image base address, is fetched with a plain
        // GET.
        platform::URLRequest image(QUrl(BackendSettings::imageBase() + path));
        image.HTTPMethod = "GET";
        const backendfixture::Completion served = send(image);
        QCOMPARE(served.response.statusCode, 200);
        // Decoding the served bytes back to 40 by 30 shows the image itself was stored, not only a
        // name.
        QCOMPARE(QImage::fromData(served.data).size(), picture().size());
    }

    void uploadsThatAreNoImageAreRefused_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("photo") << "updatePersonalImage";
        QTest::newRow("status image") << "updateFriendlyCard";
    }
    void uploadsThatAreNoImageAreRefused()
    {
        QFETCH(QString, endpoint);
        const QJsonObject before = account("101").personalProfile();
        QJsonObject parts;
        // The status endpoint gets the text fields the app sends with it, so only the image part
        // differs from a good request.
        if (endpoint == "updateFriendlyCard")
            parts = {{"friendly_status", "hi"}, {"remove_image", "0"}};
        platform::URLRequest request = builder.SingleImageUpload_WithParameters(parts, picture(), endpoint, "image");
        // The file data begins with the JPEG start marker, which sits after the multipart headers,
        // so start must be above zero.
        const qsizetype start = request.HTTPBody.indexOf("\xFF\xD8\xFF");
        QVERIFY(start > 0);
        // Three bytes of text overwrite the marker while the filename still says .jpg, so only a
        // check of the content can refuse it.
        request.HTTPBody.replace(start, 3, "<ht");
        const QJsonObject answer = envelope(send(request));
        QVERIFY(!answer.value("status").toBool());
        QCOMPARE(answer.value("message").toString(), QString("The file is not a JPEG, PNG or GIF image"));
        QCOMPARE(account("101").personalProfile(), before);
    }

    // Text alone keeps the status image, an image part replaces it, "remove_image" "1" drops it.
    void statusTextImageAndRemoval()
    {
        // A status image is seeded straight into the account, so the text-only save has one to
        // keep.
        account("101").personalCard.insert("friendly_card", "profile/demo-personal.jpg");
        const auto status = [this](const QJsonObject &parts, const QImage &image) {
            return envelope(send(builder.SingleImageUpload_WithParameters(parts, image, "updateFriendlyCard", "image")));
        };
        // With a null QImage and "remove_image" "0", the answer keeps the seeded path next to the
        // new text.
        QJsonObject answer = status({{"friendly_status", "Reading"}, {"remove_image", "0"}}, QImage());
        QVERIFY(answer.value("status").toBool());
        QCOMPARE(answer.value("data").toObject(),
                 QJsonObject({{"friendly_status", "Reading"}, {"friendly_card", "profile/demo-personal.jpg"}}));

        answer = status({{"friendly_status", "Reading"}, {"remove_image", "0"}}, picture());
        const QString stored = answer.value("data").toObject().value("friendly_card").toString();
        QVERIFY(stored.startsWith("uploads/"));
        QCOMPARE(account("101").personalProfile().value("friendly_card").toString(), stored);

        // A "1" drops the image even though a picture is sent, and the new text is still saved.
        answer = status({{"friendly_status", "Gone"}, {"remove_image", "1"}}, picture());
        QVERIFY(answer.value("status").toBool());
        QCOMPARE(account("101").personalProfile().value("friendly_card").toString(), QString());
        QCOMPARE(account("101").personalProfile().value("friendly_status").toString(), QString("Gone"));

        // A value other than "0" or "1" for "remove_image" is refused.
        QVERIFY(!status({{"friendly_status", "x"}, {"remove_image", "yes"}}, QImage()).value("status").toBool());
    }

    // A photo or status image replaced or removed goes: its address answers 404, and of the
    // uploads kept since the fixture was loaded, exactly those the card names are left, each
    // with its row.
    void droppedPicturesGo_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("removed"); // else a second upload replaces the first
        QTest::newRow("photo replaced") << "updatePersonalImage" << "personal_image" << false;
        QTest::newRow("status image replaced") << "updateFriendlyCard" << "friendly_card" << false;
        QTest::newRow("status image removed") << "updateFriendlyCard" << "friendly_card" << true;
    }
    void droppedPicturesGo()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        QFETCH(bool, removed);
        // What the suite's earlier sessions left: loading the fixture forgets the cards that named them.
        const QSet<QString> filesBefore = uploadedpictures::files(*m_backend);
        // Later checks subtract these sets, so only files and rows made during this test are
        // compared.
        const QSet<QString> rowsBefore = uploadedpictures::rows(*m_backend);
        const auto sendImage = [&](const QJsonObject &parts, const QImage &image) {
            return envelope(send(builder.SingleImageUpload_WithParameters(parts, image, endpoint, "image")));
        };
        const QJsonObject parts = endpoint == "updateFriendlyCard"
            ? QJsonObject{{"friendly_status", "Out"}, {"remove_image", "0"}}
            : QJsonObject();
        const QString first = sendImage(parts, picture()).value("data").toObject().value(key).toString();
        QVERIFY(first.startsWith("uploads/"));
        // The second request either drops the image without a new picture or replaces it with a
        // second upload of the same picture.
        const QJsonObject answer =
            removed ? sendImage({{"friendly_status", "Home"}, {"remove_image", "1"}}, QImage()) : sendImage(parts, picture());
        QVERIFY2(answer.value("status").toBool(), qPrintable(answer.value("message").toString()));

        platform::URLRequest image(QUrl(BackendSettings::imageBase() + first));
        image.HTTPMethod = "GET";
        QCOMPARE(send(image).response.statusCode, 404);
        const QSet<QString> named = uploadedpictures::namedBy(account("101"));
        // After a removal nothing is named; after a replacement the card names only the second
        // picture.
        QCOMPARE(named.size(), removed ? 0 : 1);
        // The files and rows created in this test must be exactly what the card still names: the
        // first picture's file and row are gone, and nothing else is left behind.
        QCOMPARE(uploadedpictures::files(*m_backend) - filesBefore, named);
        QCOMPARE(uploadedpictures::rows(*m_backend) - rowsBefore, named);
    }

    void signedInOnly()
    {
        backendfixture::signOut();
        // An empty form is posted to each endpoint, and all four must answer "code" 410000
        // whatever fields they would otherwise need.
        for (const QString endpoint : {"updatePersonalProfile", "updateMobile", "updatePersonalImage", "updateFriendlyCard"})
            QCOMPARE(post(endpoint, {}).value("code").toInt(), 410000);
    }
};

QTEST_MAIN(PersonalCardEndpointsTest)
#include "tst_personalcardendpoints.moc"
