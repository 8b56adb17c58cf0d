// The platform's services: notification centre, user defaults, secure store, debug log.
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class ServicesTest : public QObject
{
    Q_OBJECT

private slots:
    void notificationsAreSynchronousAndForgetDeadObservers()
    {
        NotificationCenter &center = NotificationCenter::defaultCenter();
        QStringList seen;
        auto *observer = new QObject;
        center.addObserver(observer, "UpdateToken", [&](const Notification &n) { seen << n.object.toString(); });
        center.addObserver(observer, "UpdateToken", [&](const Notification &n) { seen << "again:" + n.object.toString(); });
        center.postNotification("UpdateToken", QString("AllConnectionList"));
        QCOMPARE(seen, QStringList{"again:AllConnectionList"}); // registered once, the last handler

        center.postNotification("TokenExpired", QString("x"));
        QCOMPARE(seen.size(), 1);

        delete observer;
        center.postNotification("UpdateToken", QString("after"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(center.observerCount("UpdateToken"), 0);
    }

    void anObserverMayRemoveItselfWhileNotified()
    {
        NotificationCenter &center = NotificationCenter::defaultCenter();
        QObject first, second;
        int calls = 0;
        center.addObserver(&first, "ContactSave", [&](const Notification &) {
            ++calls;
            center.removeObserver(&second);
        });
        center.addObserver(&second, "ContactSave", [&](const Notification &) { ++calls; });
        center.postNotification("ContactSave", QVariant(), {{"full_name", "Ada"}});
        QCOMPARE(calls, 1);
    }

    void userDefaultsKeepDictionariesAcrossInstances()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("defaults.ini");
        UserDefaults &defaults = UserDefaults::standard();
        defaults.resetForTesting(file);
        const QJsonObject record{{"customer_id", "42"}, {"is_password_set", 1}, {"hobbies", QJsonArray{"chess"}}};
        defaults.setDictionary(record, "userDetails");
        defaults.setString("https://x/p.jpg", "UserPersonalImage");
        QVERIFY(defaults.synchronize());

        defaults.resetForTesting(file); // a new run reads the file
        QCOMPARE(defaults.dictionaryForKey("userDetails"), record);
        QCOMPARE(defaults.stringForKey("UserPersonalImage"), QString("https://x/p.jpg"));
        QVERIFY(!defaults.hasObjectForKey("devToken"));
        QCOMPARE(defaults.stringForKey("devToken"), QString(""));
        defaults.removeObjectForKey("userDetails");
        QVERIFY(!defaults.hasObjectForKey("userDetails"));
        QCOMPARE(defaults.dictionaryForKey("userDetails"), QJsonObject());
    }

    void secureStoreWritesLandInOrder()
    {
        SecureStore &store = SecureStore::shared();
        QVERIFY2(store.load({"auth_key"}), "no Secret Service answered: run the tests through scripts/test.sh");
        for (int i = 1; i <= 5; ++i)
            store.setString(QString("token-%1").arg(i), "auth_key");
        QCOMPARE(store.stringForKey("auth_key"), QString("token-5")); // memory first
        QVERIFY(store.waitForPendingWrites());
        store.forgetMemoryForTesting();
        QCOMPARE(store.stringForKey("auth_key"), QString());
        QVERIFY(store.load({"auth_key", "never-written"}));
        QCOMPARE(store.stringForKey("auth_key"), QString("token-5"));
        QCOMPARE(store.stringForKey("never-written"), QString());
    }

    void logMasksSecrets()
    {
        QStringList lines;
        const int id = DebugLog::addListener([&](const QString &line) { lines << line; });
        const QJsonObject answer{{"status", true},
                                 {"data", QJsonObject{{"auth_key", "A-SECRET"},
                                                      {"refresh_token", "R-SECRET"},
                                                      {"rows", QJsonArray{QJsonObject{{"otp", "123456"}}}},
                                                      {"full_name", "Ada"}}}};
        const QJsonObject safe = DebugLog::redacted(answer);
        QCOMPARE(safe["data"].toObject()["auth_key"].toString(), QString("***"));
        QCOMPARE(safe["data"].toObject()["rows"].toArray()[0].toObject()["otp"].toString(), QString("***"));
        QCOMPARE(safe["data"].toObject()["full_name"].toString(), QString("Ada"));

        // Free text that slips a secret through is masked too.
        DebugLog::log("Login : {\n    \"auth_key\" = \"A-SECRET\";\n    password=P-SECRET&mobile=1}");
        DebugLog::log("body otp_id=OTP-SECRET&x=1");
        DebugLog::removeListener(id);
        const QString all = lines.join('\n');
        QVERIFY(!all.contains("A-SECRET"));
        QVERIFY(!all.contains("P-SECRET"));
        QVERIFY(!all.contains("OTP-SECRET"));
        QVERIFY(all.contains("mobile=1"));
    }
};

QTEST_MAIN(ServicesTest)
#include "tst_services.moc"
