// The platform's services: notification centre, user defaults, secure store, debug log.
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "support/NestedJson.h"
#include "support/ResidentMemory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace platform;

namespace {
// What reaches Qt's message handler while alive.
struct MessageCapture
{
    // A capturing lambda cannot serve as a QtMessageHandler, which is a plain function pointer. So
    // the handler reaches the live capture's list through this static, and only one capture can be
    // active at a time.
    static inline QList<QPair<QtMsgType, QString>> *current = nullptr;
    QList<QPair<QtMsgType, QString>> messages;
    // This is the handler that was installed before the capture; the destructor puts it back.
    QtMessageHandler previous;
    MessageCapture()
    {
        current = &messages;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            current->append({type, text});
        });
    }
    ~MessageCapture()
    {
        // The handler is restored before `current` is cleared, so a message in between never meets
        // a null pointer.
        qInstallMessageHandler(previous);
        current = nullptr;
    }
};
} // namespace

// Kept where the compiler cannot drop allocations it sees unused.
void *volatile heldBlock = nullptr;

class ServicesTest : public QObject
{
    Q_OBJECT

private slots:
    void notificationsAreSynchronousAndForgetDeadObservers()
    {
        NotificationCenter &center = NotificationCenter::defaultCenter();
        QStringList seen;
        // The observer is on the heap so it can be deleted mid-test.
        auto *observer = new QObject;
        center.addObserver(observer, "UpdateToken", [&](const Notification &n) { seen << n.object.toString(); });
        // Adding the same observer and name a second time replaces the first handler, so one post
        // yields only the "again:" entry.
        center.addObserver(observer, "UpdateToken", [&](const Notification &n) { seen << "again:" + n.object.toString(); });
        // Dispatch is synchronous: `seen` is filled by the time postNotification returns.
        center.postNotification("UpdateToken", QString("AllConnectionList"));
        QCOMPARE(seen, QStringList{"again:AllConnectionList"}); // registered once, the last handler

        // A name with no observers runs nothing.
        center.postNotification("TokenExpired", QString("x"));
        QCOMPARE(seen.size(), 1);

        // After the observer is deleted, its handler no longer runs and it no longer counts as an
        // observer.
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
        // The first handler removes the second while the post is in progress. A count of 1 needs
        // handlers to run in registration order and the removed one to be skipped within the same
        // post.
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
        // The shared instance is pointed at a file in the temporary folder. Calling this again
        // drops what is held in memory and rereads the file.
        defaults.resetForTesting(file);
        // The record mixes a string, an int and an array, so the round trip must keep each JSON
        // type.
        const QJsonObject record{{"customer_id", "42"}, {"is_password_set", 1}, {"hobbies", QJsonArray{"chess"}}};
        defaults.setDictionary(record, "userDetails");
        defaults.setString("https://x/p.jpg", "UserPersonalImage");
        // Writes to the file and reports whether that succeeded.
        QVERIFY(defaults.synchronize());

        defaults.resetForTesting(file); // a new run reads the file
        QCOMPARE(defaults.dictionaryForKey("userDetails"), record);
        QCOMPARE(defaults.stringForKey("UserPersonalImage"), QString("https://x/p.jpg"));
        QVERIFY(!defaults.hasObjectForKey("devToken"));
        // A missing key reads as an empty string and, below, as an empty object.
        QCOMPARE(defaults.stringForKey("devToken"), QString(""));
        defaults.removeObjectForKey("userDetails");
        QVERIFY(!defaults.hasObjectForKey("userDetails"));
        QCOMPARE(defaults.dictionaryForKey("userDetails"), QJsonObject());
    }

    // Handing freed memory back is a real call, not an empty one: pages freed by many small blocks
    // go back to the system.
    void freedMemoryGoesBackToTheSystem()
    {
#if !defined(__GLIBC__) || defined(QV_ADDRESS_SANITIZER)
        QSKIP("the C library's own allocator is not in use");
#else
        // Each block is stored in the volatile global so the compiler cannot drop the malloc/free
        // pairs.
        const auto allocate = [](size_t bytes) {
            void *block = std::malloc(bytes);
            heldBlock = block;
            return block;
        };
        // Freed small blocks below one still in use stay in the heap; handing them back frees
        // their pages.
        std::vector<void *> small(64 * 1024);
        // 64 Ki blocks of 512 bytes come to 32 MiB. memset touches every page so the pages are
        // resident.
        for (void *&block : small)
            block = std::memset(allocate(512), 1, 512);
        // Allocated after the others, this block keeps the heap's top in use, so freeing the rest
        // cannot shrink the heap from its end.
        void *pin = allocate(512);
        for (void *block : small)
            std::free(block);
        // Resident size after the frees but before the memory is handed back.
        const qint64 kept = harness::residentBytes();
        platform::returnFreedMemory();
        const qint64 handedBack = kept - harness::residentBytes();
        std::free(pin);
        // At least 16 MiB of the 32 MiB freed must come back. Half leaves room for allocator
        // overhead.
        QVERIFY2(handedBack > 16 * 1024 * 1024, qPrintable(QString::number(handedBack)));
#endif
    }

    void secureStoreWritesLandInOrder()
    {
        SecureStore &store = SecureStore::shared();
        // load blocks until the store answers and returns false when none is reachable.
        QVERIFY2(store.load({"auth_key"}), "no Secret Service answered: run the tests through scripts/test.sh");
        for (int i = 1; i <= 5; ++i)
            store.setString(QString("token-%1").arg(i), "auth_key");
        QCOMPARE(store.stringForKey("auth_key"), QString("token-5")); // memory first
        // Blocks until every queued write has finished. The last write, token-5, must be the one
        // stored.
        QVERIFY(store.waitForPendingWrites());
        // Memory is dropped and nothing is reloaded implicitly, so the next read is empty until
        // load runs.
        store.forgetMemoryForTesting();
        QCOMPARE(store.stringForKey("auth_key"), QString());
        // A key that was never written loads as an empty string without making the load fail.
        QVERIFY(store.load({"auth_key", "never-written"}));
        QCOMPARE(store.stringForKey("auth_key"), QString("token-5"));
        QCOMPARE(store.stringForKey("never-written"), QString());
    }

    // A load goes on while the caller does other work; the first use of the store waits for it,
    // and a value written meanwhile is not replaced by the older one the load brings back.
    void secureStoreLoadsInTheBackground()
    {
        SecureStore &store = SecureStore::shared();
        QVERIFY2(store.load({"auth_key"}), "no Secret Service answered: run the tests through scripts/test.sh");
        store.setString("stored-access", "auth_key");
        store.setString("stored-refresh", "refresh_token");
        QVERIFY(store.waitForPendingWrites());
        store.forgetMemoryForTesting();

        // beginLoad returns at once. The first stringForKey waits for the load to finish.
        store.beginLoad({"auth_key", "refresh_token"});
        QCOMPARE(store.stringForKey("auth_key"), QString("stored-access"));
        QVERIFY(store.isPersistent());
        store.forgetMemoryForTesting();

        store.beginLoad({"auth_key", "refresh_token"});
        // Written while the load is still in progress. The older stored value the load brings back
        // must not replace it.
        store.setString("newer-refresh", "refresh_token");
        QCOMPARE(store.stringForKey("refresh_token"), QString("newer-refresh"));
        // Keys not written meanwhile still come from the load.
        QCOMPARE(store.stringForKey("auth_key"), QString("stored-access"));
        QVERIFY(store.waitForPendingWrites());
        store.forgetMemoryForTesting();
        // The newer value also reached the store, not just memory.
        QVERIFY(store.load({"refresh_token"}));
        QCOMPARE(store.stringForKey("refresh_token"), QString("newer-refresh"));
    }

    void logMasksSecrets()
    {
        QStringList lines;
        // The id is what removes the listener later.
        const int id = DebugLog::addListener([&](const QString &line) { lines << line; });
        const QJsonObject answer{{"status", true},
                                 {"data", QJsonObject{{"auth_key", "A-SECRET"},
                                                      {"refresh_token", "R-SECRET"},
                                                      {"rows", QJsonArray{QJsonObject{{"otp", "123456"}}}},
                                                      {"full_name", "Ada"}}}};
        // redacted returns a copy where secret keys read "***" at any depth, including objects
        // inside arrays, and other keys are left as they are.
        const QJsonObject safe = DebugLog::redacted(answer);
        QCOMPARE(safe["data"].toObject()["auth_key"].toString(), QString("***"));
        QCOMPARE(safe["data"].toObject()["rows"].toArray()[0].toObject()["otp"].toString(), QString("***"));
        QCOMPARE(safe["data"].toObject()["full_name"].toString(), QString("Ada"));

        // Free text that slips a secret through is masked too.
        DebugLog::log("Login : {\n    \"auth_key\" = \"A-SECRET\";\n    password=P-SECRET&mobile=1}");
        DebugLog::log("body otp_id=OTP-SECRET&x=1");
        // The listener captures the local `lines` by reference, so it is removed before this
        // function returns.
        DebugLog::removeListener(id);
        const QString all = lines.join('\n');
        QVERIFY(!all.contains("A-SECRET"));
        QVERIFY(!all.contains("P-SECRET"));
        QVERIFY(!all.contains("OTP-SECRET"));
        QVERIFY(all.contains("mobile=1"));
    }

    // Secrets are masked whatever their spelling: case, camel case, "-" joins, header names and
    // "Bearer" credentials in text; what is no secret stays readable.
    void logMasksEverySpellingOfASecret_data()
    {
        // `line` is what is logged, and `kept` is text that must survive the masking.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("kept");
        QTest::newRow("snake case") << "body auth_key=S3CRET&mobile=1" << "mobile=1";
        QTest::newRow("camel case") << "accessToken=S3CRET; name=Ann" << "name=Ann";
        QTest::newRow("capitals") << "ACCESS_TOKEN: S3CRET, name=Ann" << "name=Ann";
        QTest::newRow("hyphen joins") << "Refresh-Token = S3CRET; name = Ann" << "name = Ann";
        QTest::newRow("one-time password id") << "otpId=S3CRET&otp=S3CRET&x=1" << "x=1";
        QTest::newRow("JSON text") << "{\"refreshToken\":\"S3CRET\",\"name\":\"Ann\"}" << "\"name\":\"Ann\"";
        // The value contains an escaped quote, so masking has to run to the closing quote rather
        // than stopping at \".
        QTest::newRow("escaped quote in the value") << "{\"password\":\"a\\\"S3CRET\",\"name\":\"Ann\"}" << "\"name\":\"Ann\"";
        QTest::newRow("description") << "{\n    otp_id = S3CRET;\n    name = Ann;\n}" << "name = Ann;";
        // The header name stays while the credential after "Bearer" goes.
        QTest::newRow("Authorization header") << "Authorization: Bearer S3CRET" << "Authorization";
        QTest::newRow("authentication header") << "authentication: S3CRET\nhost: x" << "host: x";
        QTest::newRow("bearer in text") << "sent with bearer S3CRET to the host" << "to the host";
    }
    void logMasksEverySpellingOfASecret()
    {
        QFETCH(QString, line);
        QFETCH(QString, kept);
        QStringList lines;
        const int id = DebugLog::addListener([&](const QString &written) { lines << written; });
        DebugLog::log(line);
        DebugLog::removeListener(id);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(!lines.first().contains("S3CRET"), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(kept), qPrintable(lines.first()));

        // The same keys in a backend answer, at any depth.
        const QJsonObject answer{{"data", QJsonArray{QJsonObject{{"AccessToken", "S3CRET"}, {"otpId", "S3CRET"},
                                                                 {"Authorization", "Bearer S3CRET"},
                                                                 {"NEW_PASSWORD", "S3CRET"}, {"name", "Ann"}}}}};
        // describe renders in "key = value;" style, as the check for "name = Ann;" shows.
        const QString described = DebugLog::describe(answer);
        QVERIFY2(!described.contains("S3CRET"), qPrintable(described));
        QVERIFY(described.contains("name = Ann;"));
    }

    // Off unless the category is turned on: nothing is made or written, warnings included.
    void logTextIsMadeOnlyWhenTheLogIsOn()
    {
        // Everything that reaches Qt's message handler during this test is recorded.
        MessageCapture capture;
        int made = 0;
        // This overload takes a lambda, and `made` counts how many times the text was actually
        // built.
        const auto costly = [&made] {
            ++made;
            return QStringLiteral("costly line");
        };
        // textsMade is a running total, so only the difference is compared.
        const quint64 madeBefore = DebugLog::textsMade();
        QVERIFY(!DebugLog::isEnabled());
        DebugLog::log(costly);
        DebugLog::log(QStringLiteral("plain line"));
        QCOMPARE(made, 0);
        QCOMPARE(DebugLog::textsMade(), madeBefore);
        QVERIFY(capture.messages.isEmpty());

        DebugLog::warning(QStringLiteral("store failed, password=P1"));
        QVERIFY(capture.messages.isEmpty());

        // Turns the "debuglog" category on. The empty rules at the next call restore the default,
        // so the log is off again at the end and for later tests.
        QLoggingCategory::setFilterRules(QStringLiteral("debuglog=true"));
        DebugLog::warning(QStringLiteral("store failed, password=P1"));
        DebugLog::log(costly);
        QLoggingCategory::setFilterRules(QString());
        // The lambda ran once, only for the call made while the log was on.
        QCOMPARE(made, 1);
        QCOMPARE(capture.messages.size(), 2);
        QCOMPARE(capture.messages.first().first, QtWarningMsg);
        // The warning reaches the handler already masked.
        QCOMPARE(capture.messages.first().second, QString("store failed, password=***"));
        QCOMPARE(capture.messages.last().first, QtDebugMsg);
        QCOMPARE(capture.messages.last().second, QString("costly line"));
        QVERIFY(!DebugLog::isEnabled());
    }

    // 300 lists inside each other (40 KB) come out cut after a few levels.
    void deepNestingIsCutInTheLog()
    {
        // nestedjson::lists(300) gives 300 arrays nested inside each other. The next line checks
        // that it parsed into an array.
        const QJsonValue nested = QJsonDocument::fromJson(nestedjson::lists(300)).array();
        QVERIFY(nested.isArray());
        const QString described = DebugLog::describe(nested);
        QVERIFY(described.contains("(...)"));
        // Each printed level contributes one run of 120 'x', so the count equals the number of
        // levels shown before the "(...)" cut.
        QCOMPARE(described.count(QString(120, 'x')), DebugLog::kMaxDepth);
        // The output stays under 4 KB although the input is about 40 KB.
        QVERIFY2(described.size() < 4 * 1024, qPrintable(QString::number(described.size())));
        // The same cut for objects.
        QJsonValue object = QJsonObject{{"leaf", 1}};
        // Builds 50 levels of "inner" objects; deeper levels show as "{...}".
        for (int level = 0; level < 50; ++level)
            object = QJsonObject{{"inner", object}};
        QVERIFY(DebugLog::describe(object).contains("inner = {...};"));
    }
};

QTEST_MAIN(ServicesTest)
#include "tst_services.moc"
