// List answers with junk rows, over the three lists a person deletes from in bulk: an entry with no
// id, a null, empty or null-like id, an id that is an object, a list, a fraction or true, an entry
// that is no object, and one id twice (as a text and as a number). Only rows that can act are made,
// one per id, so "Select All" then "Delete" sends each usable id once and nothing else.
#include "../cards/CardTestKit.h"
#include "connections/ClearLinkVC.h"
#include "connections/RequestsListVC.h"
#include "connections/SharedConnectsVC.h"
#include "platform/ui/ProgressHUD.h"

#include <QJsonArray>
#include <QPushButton>
#include <QJsonDocument>
#include <QUrlQuery>

using namespace cardkit;

namespace {

// The junk list under the id key; the usable ids are 5 (twice), 7 and "x9", in that order.
QJsonArray junkRows(const QString &idKey)
{
    const auto row = [&](const QJsonValue &id, const QString &name) {
        QJsonObject entry{{"full_name", name}, {"connection_type", "1"}, {"is_shared", 1}, {"share_type", 1}};
        if (!id.isUndefined())
            entry.insert(idKey, id);
        return QJsonValue(entry);
    };
    return QJsonArray{row(QJsonValue::Undefined, "no id"),
                      row(QJsonValue::Null, "null id"),
                      row("5", "five as text"),
                      row(QJsonObject{{"a", 1}}, "object id"),
                      row(2.5, "fraction id"),
                      row("", "empty id"),
                      row("(null)", "null-like id"),
                      row(true, "true id"),
                      row(QJsonArray{1}, "list id"),
                      QJsonValue("not a row"),
                      row(7, "seven"),
                      row(5, "five again"),
                      row("x9", "text id")};
}

// The last form value of the field sent to the endpoint.
QString lastSent(const LocalBackend &backend, const QString &endpoint, const QString &field)
{
    QString value;
    for (const ReceivedRequest &request : backend.journal())
        if (request.endpoint == endpoint)
            value = request.field(field);
    return value;
}

} // namespace

class ListAnswersTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LocalBackend> m_backend;

private slots:
    void initTestCase() { m_backend = backendfixture::startBackend(); }
    void init()
    {
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));
        harness::clearStoredState();
        launchSignedIn(*m_backend, "101");
        m_backend->clearJournal();
    }
    void cleanup() { harness::terminate(); }

    void selectAllDeleteSendsEachUsableIdOnce_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("idKey");
        QTest::addColumn<QString>("deleteEndpoint");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sent");
        const QString listText = QStringLiteral("(\n    5,\n    7,\n    x9\n)");
        QTest::newRow("My Connections") << "ClearLinkVC" << "getConnections" << "connection_id"
                                        << "deleteMultipleConnections" << "connection_ids" << listText;
        QTest::newRow("Shared Connections") << "SharedConnectsVC" << "getSharedConnections" << "connection_id"
                                            << "deleteSharedConnections" << "connection_ids" << listText;
        QTest::newRow("request list") << "RequestsListVC" << "connectionRequests" << "req_id"
                                      << "deleteRequests" << "data" << R"({"ids":["5","7","x9"]})";
    }
    void selectAllDeleteSendsEachUsableIdOnce()
    {
        QFETCH(QString, screen);
        QFETCH(QString, list);
        QFETCH(QString, idKey);
        QFETCH(QString, deleteEndpoint);
        QFETCH(QString, field);
        QFETCH(QString, sent);
        m_backend->answerOnce(list, BackendReply::success(junkRows(idKey), QStringLiteral("List")));
        m_backend->answerOnce(deleteEndpoint, BackendReply::success(QJsonArray(), QStringLiteral("Deleted")));

        if (auto *requests = qobject_cast<RequestsListVC *>(pushCard<platform::ViewController>(screen))) {
            QTRY_COMPARE(StoreManager::shared()->Requests_list.size(), 3);
            // The one id sent twice keeps its first place with the contents of its last copy.
            QCOMPARE(StoreManager::shared()->Requests_list.at(0)->full_name, QString("five again"));
            requests->SelectAllClick(requests->btn_select);
            requests->AcceptRejectSendClick(requests->btn_reject);
        } else {
            auto *connections = qobject_cast<ConnectionListVC *>(topScreen());
            QVERIFY(connections);
            QTRY_COMPARE(connections->rowCount(), 3);
            QCOMPARE(connections->connectionIdAt(0), QString("5"));
            connections->handleLongPress(nullptr);
            connections->Selecte_All_Click();
            connections->Delete_With_Multiple_Click();
        }
        QTRY_VERIFY(!lastSent(*m_backend, deleteEndpoint, field).isNull());
        QCOMPARE(lastSent(*m_backend, deleteEndpoint, field), sent);
    }
};

QTEST_MAIN(ListAnswersTest)
#include "tst_listanswers.moc"
