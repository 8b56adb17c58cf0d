// The phone check: its two toasts and the library's validity test.
#include "app/AppDelegate.h"
#include "core/store/StoreManager.h"
#include "platform/services/PhoneNumberUtil.h"
#include "platform/ui/Toast.h"
#include "support/AppHarness.h"

#include <QTest>

class PhoneCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        harness::initTestEnvironment();
        harness::launch();
    }
    void cleanupTestCase() { harness::terminate(); }

    void answersAndToasts_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty") << "GB" << "" << false << "Please enter phone number";
        QTest::newRow("letters do not parse") << "GB" << "hello" << false << "Invalid mobile number";
        QTest::newRow("parses, not a real number") << "GB" << "12345" << false << "";
        QTest::newRow("valid UK mobile") << "GB" << "07400 123456" << true << "";
        QTest::newRow("valid with region in lower case") << "in" << "9876543210" << true << "";
        QTest::newRow("international form ignores region") << "US" << "+44 7400 123456" << true << "";
    }
    void answersAndToasts()
    {
        QFETCH(QString, region);
        QFETCH(QString, number);
        QFETCH(bool, valid);
        QFETCH(QString, toast);
        platform::Toast::clearRecent();
        QCOMPARE(StoreManager::shared()->MobileNumberValidationDialCode(region, number), valid);
        if (toast.isEmpty()) {
            // A later check that does toast, after the same delay: its toast is the only one.
            QVERIFY(!StoreManager::shared()->MobileNumberValidationDialCode("GB", ""));
            QTRY_VERIFY(!platform::Toast::recentTexts().isEmpty());
            QCOMPARE(platform::Toast::recentTexts(), QStringList{"Please enter phone number"});
        } else {
            QVERIFY(platform::Toast::recentTexts().isEmpty()); // shown only after its delay
            QTRY_COMPARE(platform::Toast::lastText(), toast);
        }
    }

    // A calling code shared by several regions gives its main one; a code no region has, "ZZ".
    void regionForACallingCode()
    {
        const QList<QPair<int, QString>> cases = {{44, "GB"}, {1, "US"}, {7, "RU"}, {91, "IN"}, {0, "ZZ"}, {999, "ZZ"}, {-44, "ZZ"}};
        for (const auto &[code, region] : cases)
            QCOMPARE(platform::PhoneNumberUtil::regionCodeForCountryCode(code), region);
    }
};

QTEST_MAIN(PhoneCheckTest)
#include "tst_phonecheck.moc"
