// The request list's and the information screens' endpoints over real HTTP: pending requests,
// bulk answers that do what the live channel's answers do, their refusals, and the pages.
#include "LiveChannel.h"
#include "LocalBackend.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

QJsonObject waitForEnvelope(QNetworkReply *reply)
{
    // The wait ends when the reply finishes or after ten seconds, whichever comes first. A reply
    // still unfinished by then yields no JSON, so the envelope is empty and its "status" reads
    // false.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // A reply that finished before the connect will not emit finished again, so the loop runs only
    // while the reply is still open.
    if (!reply->isFinished())
        loop.exec();
    const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
    // The reply is freed on a later turn of the event loop, after its body has been read.
    reply->deleteLater();
    return envelope;
}

// Each row's "req_id" is collected in list order; a value that is not an array gives an empty
// list.
QStringList reqIds(const QJsonValue &rows)
{
    QStringList ids;
    for (const QJsonValue &row : rows.toArray())
        ids.append(row.toObject().value(QStringLiteral("req_id")).toString());
    return ids;
}

// Returns true when the backend's live journal for that customer holds a message it sent with this
// "key", which is what that customer was pushed.
bool journalHas(const LocalBackend &backend, const QString &customerId, const QString &key)
{
    for (const LiveMessage &message : backend.liveJournal(customerId)) {
        if (message.direction == LiveMessage::Direction::Sent
            && message.message.value(QStringLiteral("key")).toString() == key)
            return true;
    }
    return false;
}

} // namespace

class TestRequestEndpoints : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a fresh backend, so a request answered in one test is back in the next,
        // and the token makes every call come from customer 101.
        m_backend = std::make_unique<LocalBackend>();
        QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
        m_token = m_backend->issueTokens(QStringLiteral("101")).accessToken.toUtf8();
        ConnectionBook &book = m_backend->state().connections();
        // addRequest takes the sender, then the receiver: 102 and 201 ask 101, while 103 asks 102,
        // a request that 101 may not answer.
        m_fromAsha = book.addRequest(QStringLiteral("102"), QStringLiteral("101"), CardType::Business).id;
        m_fromMaya = book.addRequest(QStringLiteral("201"), QStringLiteral("101"), CardType::Friendly).id;
        m_toAsha = book.addRequest(QStringLiteral("103"), QStringLiteral("102"), CardType::Both).id;
    }
    void cleanup() { m_backend.reset(); }

    void listsTheCallersPendingRequests()
    {
        const QJsonObject envelope = get(QStringLiteral("connectionRequests"));
        QVERIFY(envelope.value(QStringLiteral("status")).toBool());
        const QJsonArray rows = envelope.value(QStringLiteral("data")).toArray();
        // Only the two requests sent to 101 are listed, in the order they were made.
        QCOMPARE(reqIds(rows), (QStringList{QString::number(m_fromAsha), QString::number(m_fromMaya)}));
        const QJsonObject asha = rows.at(0).toObject();
        QCOMPARE(asha.value(QStringLiteral("full_name")).toString(), QStringLiteral("Asha Rao"));
        QCOMPARE(asha.value(QStringLiteral("connection_type")).toString(), QStringLiteral("2"));
        // The row shows the sender's business fields because the request offers the business card.
        QVERIFY(asha.contains(QStringLiteral("business_email")));
        QVERIFY(!asha.contains(QStringLiteral("email"))); // only the card offered
    }

    // Each bulk answer does what the same answer over the live channel does.
    void bulkAnswersActLikeLiveAnswers_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("sharedToMe");   // Asha's cards the caller now holds
        QTest::addColumn<bool>("sentBack");    // the caller's card went back to Asha
        QTest::addColumn<QString>("pushed");   // what Asha hears
        // Accepting gives 101 the business card that 102 offered and deleting gives nothing; the
        // third endpoint also sends 101's card back.
        QTest::newRow("accept") << "acceptRequests" << "request_ids" << int(CardType::Business) << false
                                << "request_accepted";
        QTest::newRow("delete") << "deleteRequests" << "ids" << int(CardType::None) << false << "reject_request";
        QTest::newRow("accept and send back") << "acceptAndSendMultipleRequests" << "request_ids"
                                              << int(CardType::Business) << true << "request_accepted_send";
    }
    void bulkAnswersActLikeLiveAnswers()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        QFETCH(int, sharedToMe);
        QFETCH(bool, sentBack);
        QFETCH(QString, pushed);

        // Only 102's request is answered, with its id sent as a string in the list under the row's
        // key.
        const QJsonObject envelope = answer(endpoint, key, QJsonArray{QString::number(m_fromAsha)});
        QVERIFY(envelope.value(QStringLiteral("status")).toBool());
        // The rest of the list comes back.
        QCOMPARE(reqIds(envelope.value(QStringLiteral("data"))), QStringList{QString::number(m_fromMaya)});
        const ConnectionBook &book = m_backend->state().connections();
        QVERIFY(!book.request(m_fromAsha));
        // sharedType takes the card's owner, then its holder.
        QCOMPARE(book.sharedType(QStringLiteral("102"), QStringLiteral("101")), sharedToMe);
        QCOMPARE(book.sharedType(QStringLiteral("101"), QStringLiteral("102")) != CardType::None, sentBack);
        QVERIFY(journalHas(*m_backend, QStringLiteral("102"), pushed));
    }

    void answersSeveralInOneRequest()
    {
        // One id is sent as a string and one as a JSON number, in an order unlike creation; both
        // requests are answered, so no pending request remains.
        const QJsonObject envelope = answer(QStringLiteral("acceptRequests"), QStringLiteral("request_ids"),
                                            QJsonArray{QString::number(m_fromMaya), m_fromAsha});
        QVERIFY(envelope.value(QStringLiteral("status")).toBool());
        QCOMPARE(envelope.value(QStringLiteral("data")).toArray().size(), 0);
        QVERIFY(!m_backend->state().connections().request(m_fromMaya));
        QVERIFY(!m_backend->state().connections().request(m_fromAsha));
    }

    // A refused answer answers none of the requests it names.
    void refusalsAnswerNothing_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("data");
        // %1 becomes the request 102 sent to 101, and %3 the one 103 sent to 102. The valid id
        // beside that foreign one is not answered either.
        QTest::newRow("another's request") << "acceptRequests" << QByteArray("{\"request_ids\":[\"%1\",\"%3\"]}");
        QTest::newRow("unknown request") << "deleteRequests" << QByteArray("{\"ids\":[\"%1\",\"99999\"]}");
        // deleteRequests reads its ids under "ids", not "request_ids".
        QTest::newRow("wrong key") << "deleteRequests" << QByteArray("{\"request_ids\":[\"%1\"]}");
        QTest::newRow("not a list") << "acceptRequests" << QByteArray("{\"request_ids\":\"%1\"}");
        QTest::newRow("no ids") << "acceptRequests" << QByteArray("{\"request_ids\":[]}");
        QTest::newRow("not an id") << "acceptRequests" << QByteArray("{\"request_ids\":[\"%1\",\"1; DROP\"]}");
        // The data is sent as form text rather than as JSON inside the field.
        QTest::newRow("not JSON") << "acceptAndSendMultipleRequests" << QByteArray("request_ids=%1");
    }
    void refusalsAnswerNothing()
    {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, data);
        const QString text = QString::fromUtf8(data)
                                 .replace(QLatin1String("%1"), QString::number(m_fromAsha))
                                 .replace(QLatin1String("%3"), QString::number(m_toAsha));
        const QJsonObject envelope = post(endpoint, text);
        QVERIFY(!envelope.value(QStringLiteral("status")).toBool());
        QVERIFY(!envelope.value(QStringLiteral("message")).toString().isEmpty());
        // All three requests made in init remain, whichever row was sent.
        QCOMPARE(m_backend->state().connections().requests().size(), 3);
    }

    void informationPagesFromTheDemoData()
    {
        const QJsonArray faq = get(QStringLiteral("getFaq")).value(QStringLiteral("data")).toArray();
        QVERIFY(!faq.isEmpty());
        QVERIFY(!faq.at(0).toObject().value(QStringLiteral("answer")).toString().isEmpty());
        const QString page = get(QStringLiteral("getAboutUs"))
                                 .value(QStringLiteral("data")).toObject()
                                 .value(QStringLiteral("page_description")).toString();
        // The page the safe viewer is tried on.
        QVERIFY(page.contains(QLatin1String("<script")));
        QVERIFY(page.contains(QLatin1String("<img src=\"http")));
        QVERIFY(page.contains(QLatin1String("<a href=")));
        const QJsonObject contact = get(QStringLiteral("getContactUs")).value(QStringLiteral("data")).toObject();
        QCOMPARE(contact.value(QStringLiteral("buisness_email_id")).toString(), QStringLiteral("business@quorvantel.test"));
        QVERIFY(contact.contains(QStringLiteral("buisness_address")));
    }

    // A database from before the pages existed gets the demo pages once; a stored page is kept.
    void olderDatabaseGetsThePagesOnce()
    {
        QTemporaryDir data;
        { LocalBackend first(data.path()); QVERIFY(first.start()); }
        {
            // The database file the first backend wrote is opened through Qt's SQLite driver,
            // under a connection name of its own.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(QDir(data.path()).filePath(BackendDatabase::fileName()));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // Removing the table and the column and setting user_version to 1 gives the file the
            // older shape, so the next start has to upgrade it.
            QVERIFY(query.exec(QStringLiteral("DROP TABLE information_pages")));
            QVERIFY(query.exec(QStringLiteral("ALTER TABLE access_tokens DROP COLUMN refresh_sha256")));
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 1")));
            db.close();
        }
        // This is called after the handle's scope has ended, because Qt warns when a connection
        // still in use is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        {
            LocalBackend upgraded(data.path());
            QVERIFY2(upgraded.start(), qPrintable(upgraded.errorString()));
            QVERIFY(upgraded.state().informationPage(QStringLiteral("faq")).toArray().size() > 0);
            // A one-question FAQ is stored in place of the demo one.
            QVERIFY(upgraded.state().setInformationPage(QStringLiteral("faq"), QJsonArray{QJsonObject{{"question", "Mine?"}}}));
        }
        LocalBackend reopened(data.path());
        QVERIFY(reopened.start());
        // Size 1 shows the stored page was kept and the demo pages were not written again on this
        // start.
        QCOMPARE(reopened.state().informationPage(QStringLiteral("faq")).toArray().size(), 1);
    }

private:
    QNetworkRequest request(const QString &endpoint) const
    {
        // Each call goes to the endpoint under the backend's API path and carries the access token
        // in the "authentication" header.
        QNetworkRequest request(QUrl(m_backend->baseUrl().toString() + QStringLiteral("/quorvantel/api/") + endpoint));
        request.setRawHeader("authentication", m_token);
        return request;
    }
    QJsonObject get(const QString &endpoint) { return waitForEnvelope(m_manager.get(request(endpoint))); }
    QJsonObject post(const QString &endpoint, const QString &data)
    {
        QNetworkRequest r = request(endpoint);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // The JSON text is percent-encoded into the single "data" field.
        return waitForEnvelope(m_manager.post(r, "data=" + QUrl::toPercentEncoding(data)));
    }
    QJsonObject answer(const QString &endpoint, const QString &key, const QJsonArray &ids)
    {
        return post(endpoint, QString::fromUtf8(QJsonDocument(QJsonObject{{key, ids}}).toJson(QJsonDocument::Compact)));
    }

    std::unique_ptr<LocalBackend> m_backend;
    QNetworkAccessManager m_manager;
    QByteArray m_token;
    qint64 m_fromAsha = 0;
    qint64 m_fromMaya = 0;
    qint64 m_toAsha = 0;
};

QTEST_GUILESS_MAIN(TestRequestEndpoints)
#include "tst_requestendpoints.moc"
