// The local backend's state in its data folder: what a restart of the program keeps, and the
// database files it refuses to start on.
#include "BackendDatabase.h"
#include "LocalBackend.h"
#include "support/BackendProcess.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The result of one finished request: the HTTP status and the raw body. The body is parsed as a
// JSON envelope. A body that is not a JSON object gives an empty envelope, so status() is false
// and data() is empty.
struct Answer
{
    int httpStatus = 0;
    QByteArray body;

    QJsonObject envelope() const { return QJsonDocument::fromJson(body).object(); }
    bool status() const { return envelope().value(QStringLiteral("status")).toBool(); }
    QJsonObject data() const { return envelope().value(QStringLiteral("data")).toObject(); }
};

// Blocks in a local event loop until the reply finishes or 10 s pass, whichever comes first. On a
// timeout the unfinished reply is read as it stands, and a missing status attribute gives 0. The
// reply is deleted later, and the Answer holds what was read from it.
Answer wait(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // If the reply has already finished, its finished signal has already fired. Without this check
    // the loop would wait the full 10 s.
    if (!reply->isFinished())
        loop.exec();
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

// The backend program running on a data folder, as the run command starts it.
class RunningBackend
{
public:
    explicit RunningBackend(const QString &dataDir)
    {
        backendprocess::start(m_process, dataDir);
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        m_base = line.mid(line.indexOf(QLatin1String("http")));
    }
    ~RunningBackend() { stop(); }

    // Returns true when the program is not running. Otherwise it asks the program to terminate and
    // counts only an exit with code 0 within 10 s as success. The destructor calls it, so the
    // program never outlives this object.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        return m_process.waitForFinished(10000) && m_process.exitCode() == 0;
    }

    Answer get(const QString &endpointAndQuery, const QByteArray &token = QByteArray())
    {
        return wait(m_manager.get(request(endpointAndQuery, token)));
    }
    Answer post(const QString &endpoint, const QByteArray &form, const QByteArray &token = QByteArray())
    {
        QNetworkRequest r = request(endpoint, token);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return wait(m_manager.post(r, form));
    }

private:
    // Every URL is the base, then the API prefix, then the endpoint and its query. The token goes
    // out as a raw "authentication" header only when it is not empty.
    QNetworkRequest request(const QString &endpointAndQuery, const QByteArray &token) const
    {
        QNetworkRequest request(QUrl(m_base + QStringLiteral("/quorvantel/api/") + endpointAndQuery));
        if (!token.isEmpty())
            request.setRawHeader("authentication", token);
        return request;
    }

    QProcess m_process;
    QString m_base;
    QNetworkAccessManager m_manager;
};

// Returns an empty array when the file is missing or cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An SQLite database at the path whose schema version is the given one.
void makeDatabase(const QString &path, int schemaVersion)
{
    {
        // A named connection leaves the default one alone. The inner block ends db and query
        // before removeDatabase, which needs all handles on the connection gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE accounts (customer_id TEXT PRIMARY KEY, record TEXT)")));
        // SQLite's user_version is where the schema version is written. Rows that pass 0 get a
        // file holding only this single table.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
}

} // namespace

class TestBackendStorage : public QObject
{
    Q_OBJECT

private slots:
    void restartKeepsSessionAndChanges();
    void unusableDatabaseStopsTheStart_data();
    void unusableDatabaseStopsTheStart();
    void uploadedImagesAreKeptAndServed();
    void runCommandSeedsEveryList();
};

void TestBackendStorage::restartKeepsSessionAndChanges()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QByteArray password = "Demo@1234";

    QByteArray access;
    QByteArray refresh;
    {
        // The first backend lives in its own block, so it is stopped and destroyed before the
        // second one opens the same folder.
        RunningBackend backend(data.path());
        // A failure recorded while the constructor starts the program does not return from this
        // function, so it is checked here.
        if (QTest::currentTestFailed())
            return;
        // "%40" in the form is the "@" of the password above. That password is later checked to be
        // absent from the log.
        const Answer login = backend.post(QStringLiteral("login"),
                                          "user_name=9876543210&password=Demo%401234&login_type=1"
                                          "&device_id=1&device_type=2&dial_code=91");
        QVERIFY2(login.status(), login.body.constData());
        access = login.data().value(QStringLiteral("auth_key")).toString().toUtf8();
        refresh = login.data().value(QStringLiteral("refresh_token")).toString().toUtf8();
        QVERIFY(backend.post(QStringLiteral("setDefaultprofile"), "default_profile=2", access).status());
        // A new data folder gets the demo connections too, so a local run has lists to show.
        const Answer received = backend.get(QStringLiteral("getConnections"), access);
        QVERIFY2(received.status(), received.body.constData());
        // A new folder holds 4 seeded connections. Deleting the first leaves 3, which is the count
        // expected after the restart.
        QCOMPARE(received.envelope().value(QStringLiteral("data")).toArray().size(), 4);
        const QString first = received.envelope().value(QStringLiteral("data")).toArray().at(0).toObject()
                                  .value(QStringLiteral("connection_id")).toString();
        QVERIFY(backend.post(QStringLiteral("deleteConnection"), "connection_id=" + first.toUtf8(), access).status());
        // A clean exit is required, so whatever the first run wrote is complete before the
        // restart.
        QVERIFY(backend.stop());
    }

    RunningBackend restarted(data.path());
    if (QTest::currentTestFailed())
        return;
    // The old access token still works, and the change made before the restart is still there:
    // the demo data was not seeded again over it.
    const Answer profile = restarted.get(QStringLiteral("getDefaultprofile"), access);
    QVERIFY2(profile.status(), profile.body.constData());
    QCOMPARE(profile.data().value(QStringLiteral("default_profile")).toInt(), 2);
    QVERIFY(restarted.get(QStringLiteral("getUserPersonalProfile"), access).status());
    // Nor were the demo connections: the deleted one stays deleted.
    QCOMPARE(restarted.get(QStringLiteral("getConnections"), access).envelope().value(QStringLiteral("data")).toArray().size(), 3);
    // Nor were the demo requests added a second time.
    QCOMPARE(restarted.get(QStringLiteral("connectionRequests"), access).envelope().value(QStringLiteral("data")).toArray().size(), 2);
    // So does the old refresh token, once.
    const QString refreshQuery =
        QStringLiteral("getToken?customer_id=101&refresh_token=%1").arg(QString::fromUtf8(refresh.toPercentEncoding()));
    QVERIFY(restarted.get(refreshQuery).status());
    QVERIFY(!restarted.get(refreshQuery).status());

    // The request log is in the data folder and holds no secret.
    const QByteArray log = readFile(QDir(data.path()).filePath(LocalBackend::requestLogName()));
    QVERIFY2(log.contains("POST /quorvantel/api/login -> 200"), log.constData());
    QVERIFY(log.contains("GET /quorvantel/api/getToken -> 200"));
    // None of the password, the access token or the refresh token may appear in the log.
    for (const QByteArray &secret : {password, access, refresh})
        QVERIFY(!log.contains(secret));
    // Neither does the database: tokens are kept as hashes.
    const QByteArray database = readFile(QDir(data.path()).filePath(BackendDatabase::fileName()));
    QVERIFY(!database.isEmpty());
    QVERIFY(!database.contains(access) && !database.contains(refresh));
}

void TestBackendStorage::unusableDatabaseStopsTheStart_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: made by makeDatabase at the row's version
    QTest::addColumn<int>("schemaVersion");
    QTest::addColumn<QString>("reason");

    // Plain text padded to 4096 more bytes; it is written to the file as it is.
    QByteArray notDatabase("Quorvantel contacts, kept as text\n");
    notDatabase += QByteArray(4096, 'x');
    QTest::newRow("not a database") << notDatabase << 0 << QStringLiteral("is not an SQLite database");
    // Starts with SQLite's 16-byte header string followed by filler, so the file only looks like a
    // database. The message only needs to contain "database".
    QByteArray damaged("SQLite format 3\0", 16);
    damaged += QByteArray(8192, '\xA5');
    QTest::newRow("damaged") << damaged << 0 << QStringLiteral("database");
    // One above the version the backend knows, so the file is newer than it.
    QTest::newRow("newer schema") << QByteArray() << BackendDatabase::schemaVersion() + 1
                                  << QStringLiteral("newer than this backend's");
    QTest::newRow("another program's tables") << QByteArray() << 0 << QStringLiteral("another program");
}

void TestBackendStorage::unusableDatabaseStopsTheStart()
{
    QFETCH(QByteArray, content);
    QFETCH(int, schemaVersion);
    QFETCH(QString, reason);

    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QString file = QDir(data.path()).filePath(BackendDatabase::fileName());
    // Rows with no content get a real SQLite file made at the row's schema version. The other rows
    // have their bytes written as they are.
    if (content.isEmpty()) {
        makeDatabase(file, schemaVersion);
        if (QTest::currentTestFailed())
            return;
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const QByteArray before = readFile(file);
    // The file bytes and the folder listing are taken before the start. Both are compared
    // afterwards, so the backend must neither change the file nor add files beside it.
    const QStringList filesBefore = QDir(data.path()).entryList(QDir::Files);

    QProcess process;
    process.start(backendprocess::program(), backendprocess::arguments(data.path()));
    // The program must exit within 10 s with code 1 and print nothing on standard output.
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardOutput().isEmpty()); // it never listened
    const QString message = QString::fromUtf8(process.readAllStandardError());
    // The error output must name the file path, give the row's reason and say the file was "left
    // as it was".
    QVERIFY2(message.contains(file) && message.contains(reason) && message.contains(QLatin1String("left as it was")),
             qPrintable(message));

    QCOMPARE(readFile(file), before);
    QCOMPARE(QDir(data.path()).entryList(QDir::Files), filesBefore);
}

void TestBackendStorage::uploadedImagesAreKeptAndServed()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    // A 12 by 8 picture, encoded as PNG in memory.
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray image;
    {
        QBuffer buffer(&image);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }

    QString path;
    {
        LocalBackend backend(data.path());
        QString error;
        // Bytes that are not one of the accepted image kinds are refused: store returns an empty
        // path and fills in the error.
        QVERIFY(backend.state().uploads().store(QStringLiteral("101"), "<svg>not one of the kept kinds</svg>", &error)
                    .isEmpty());
        QVERIFY(!error.isEmpty());
        path = backend.state().uploads().store(QStringLiteral("101"), image, &error);
        // An accepted image gets a relative path under "uploads/" ending in ".png". If not, the
        // error is printed.
        QVERIFY2(path.startsWith(QLatin1String("uploads/")) && path.endsWith(QLatin1String(".png")), qPrintable(error));
    }
    const QByteArray kept = readFile(QDir(data.path()).filePath(path));
    // PNG is lossless, so the decoded file must equal the original picture.
    QCOMPARE(QImage::fromData(kept), picture);

    // A second backend on the same folder, after the first was destroyed, must serve the same
    // bytes at the base URL followed by the stored path.
    LocalBackend restarted(data.path());
    QVERIFY2(restarted.start(), qPrintable(restarted.errorString()));
    QNetworkAccessManager manager;
    const Answer served =
        wait(manager.get(QNetworkRequest(QUrl(restarted.baseUrl().toString() + QStringLiteral("/quorvantel/") + path))));
    QCOMPARE(served.httpStatus, 200);
    QCOMPARE(served.body, kept);
}

// A new data folder, as the run command makes it, holds something for every list a person opens:
// received and shared connections of every card, pending requests (for the demo user and Asha),
// and the information pages.
void TestBackendStorage::runCommandSeedsEveryList()
{
    RunningBackend backend(QString{});
    // A failure recorded while starting the program is checked here, as in the restart test.
    if (QTest::currentTestFailed())
        return;
    // Adds the form fields every sign-in shares and returns the auth_key, which is empty when the
    // sign-in fails.
    const auto signIn = [&backend](const QByteArray &form) {
        const Answer login = backend.post(QStringLiteral("login"), form + "&login_type=1&device_id=1&device_type=2");
        return login.data().value(QStringLiteral("auth_key")).toString().toUtf8();
    };
    const auto rows = [&backend](const QString &endpoint, const QByteArray &token) {
        return backend.get(endpoint, token).envelope().value(QStringLiteral("data")).toArray();
    };
    // connection_type is read through toVariant().toInt(), so a numeric value and a numeric string
    // both count.
    const auto cardTypes = [](const QJsonArray &list) {
        QSet<int> types;
        for (const QJsonValue &row : list)
            types.insert(row.toObject().value(QStringLiteral("connection_type")).toVariant().toInt());
        return types;
    };

    const QByteArray demo = signIn("user_name=9876543210&password=Demo%401234&dial_code=91");
    QVERIFY(!demo.isEmpty());
    const QSet<int> everyCard{1, 2, 3};
    // QSet::contains with a set is true only when every one of the card types 1, 2 and 3 is
    // present.
    QVERIFY(cardTypes(rows(QStringLiteral("getConnections"), demo)).contains(everyCard));
    QVERIFY(cardTypes(rows(QStringLiteral("getSharedConnections"), demo)).contains(everyCard));
    QCOMPARE(rows(QStringLiteral("connectionRequests"), demo).size(), 2);
    for (const char *page : {"getFaq", "getAboutUs", "getContactUs"})
        QVERIFY2(!backend.get(QLatin1String(page), demo).envelope().value(QStringLiteral("data")).toVariant().isNull(), page);

    // The second seeded account has exactly one pending request of its own.
    const QByteArray asha = signIn("user_name=7400900123&password=Asha%232024&dial_code=44");
    QVERIFY(!asha.isEmpty());
    QCOMPARE(rows(QStringLiteral("connectionRequests"), asha).size(), 1);
}

// Generates a main() without a GUI application, which is enough for network, SQL and image work.
QTEST_GUILESS_MAIN(TestBackendStorage)
#include "tst_backendstorage.moc"
