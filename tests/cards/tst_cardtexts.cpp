// How the card screens show a card's values: the relationship rows, the mobile number, the "I like"
// row's height, an experience entry's years and the card image's URL.
#include "cards/CardTexts.h"
#include "core/net/BackendSettings.h"

#include <QJsonArray>
#include <QTest>

class CardTextsTest : public QObject
{
    Q_OBJECT

private slots:
    // Any value whose integer value is not 0 counts, whatever its sign; text that is no number
    // counts as 0.
    void relationshipTexts_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("married");
        QTest::addColumn<QString>("open");
        QTest::newRow("0") << QJsonValue("0") << "Single" << "No";
        QTest::newRow("1") << QJsonValue("1") << "Married" << "Yes";
        QTest::newRow("2 as a number") << QJsonValue(2) << "Married" << "Yes";
        QTest::newRow("-1") << QJsonValue("-1") << "Married" << "Yes";
        QTest::newRow("not a number") << QJsonValue("abc") << "Single" << "No";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "Single" << "No";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "Single" << "No";
    }
    void relationshipTexts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, married);
        QFETCH(QString, open);
        QCOMPARE(CardTexts::relationshipText(value), married);
        QCOMPARE(CardTexts::openForRelationshipText(value), open);
    }

    // A dial code that is empty, null or missing never shows as "+", "(null)" or "<null>".
    void mobileText_data()
    {
        QTest::addColumn<QJsonObject>("card");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dial code") << QJsonObject{{"dial_code", "91"}, {"mobile", "9876543210"}} << "+91 9876543210";
        QTest::newRow("dial code as a number") << QJsonObject{{"dial_code", 44}, {"mobile", "7400900101"}}
                                               << "+44 7400900101";
        QTest::newRow("empty") << QJsonObject{{"dial_code", ""}, {"mobile", "9876543210"}} << "9876543210";
        QTest::newRow("null") << QJsonObject{{"dial_code", QJsonValue::Null}, {"mobile", "9876543210"}}
                              << "9876543210";
        QTest::newRow("missing") << QJsonObject{{"mobile", "9876543210"}} << "9876543210";
    }
    void mobileText()
    {
        QFETCH(QJsonObject, card);
        QFETCH(QString, shown);
        QCOMPARE(CardTexts::mobileText(card, "dial_code", "mobile"), shown);
    }

    // A line of 50 per three interests, and 50 more; none keeps the plain row's height.
    void genderRowHeight_data()
    {
        QTest::addColumn<int>("interests");
        QTest::addColumn<double>("height");
        QTest::newRow("none") << 0 << 70.0;
        QTest::newRow("1") << 1 << 100.0;
        QTest::newRow("3") << 3 << 100.0;
        QTest::newRow("4") << 4 << 150.0;
        QTest::newRow("6") << 6 << 150.0;
        QTest::newRow("7") << 7 << 200.0;
        QTest::newRow("10") << 10 << 250.0;
    }
    void genderRowHeight()
    {
        QFETCH(int, interests);
        QFETCH(double, height);
        QCOMPARE(CardTexts::genderRowHeight(interests, 70), height);
    }

    // The duration as the platform's text of the value, a number or a text alike.
    void experienceText_data()
    {
        QTest::addColumn<QJsonValue>("duration");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero as text") << QJsonValue("0") << "0 year(s)";
        QTest::newRow("number") << QJsonValue(4) << "4 year(s)";
        QTest::newRow("text") << QJsonValue("12") << "12 year(s)";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "<null> year(s)";
    }
    void experienceText()
    {
        QFETCH(QJsonValue, duration);
        QFETCH(QString, shown);
        QCOMPARE(CardTexts::experienceText(duration), shown);
    }

    // None stays none; a relative path gets the image base; a full URL is used as it came.
    void cardImageURL_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url");
        const QString base = BackendSettings::imageBase();
        QTest::newRow("none") << "" << "";
        QTest::newRow("relative") << "business/maya-business.jpg" << base + "business/maya-business.jpg";
        QTest::newRow("relative, with http inside") << "uploads/httpd.jpg" << base + "uploads/httpd.jpg";
        QTest::newRow("full URL") << base + "business/jonas-business.jpg" << base + "business/jonas-business.jpg";
        QTest::newRow("other host, https") << "https://images.example/card.jpg" << "https://images.example/card.jpg";
    }
    void cardImageURL()
    {
        QFETCH(QString, value);
        QFETCH(QString, url);
        QCOMPARE(CardTexts::cardImageURL(value), url);
    }
};

QTEST_GUILESS_MAIN(CardTextsTest)
#include "tst_cardtexts.moc"
