// Incoming requests over the live channel: the overlay that shows and answers them against the
// local backend and its simulated people, and the contacts it saves to the address book, read back
// from the vCard files by a reader of the test's own.
#include "app/AppDelegate.h"
#include "connections/ReceiveReuestCell.h"
#include "connections/RequestsReceiveVC.h"
#include "connections/RequestsReceiveView.h"
#include "core/store/StoreManager.h"
#include "core/ui/NamedImage.h"
#include "platform/ui/AlertController.h"
#include "platform/services/ContactStore.h"
#include "platform/services/ContactsAccess.h"
#include "platform/foundation/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SettingsDialog.h"
#include "platform/ui/Toast.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/BackendFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace platform;
using Status = ContactsAccess::Status;

namespace {

const QString kNotSent = QStringLiteral("Your answer was not sent: you are not connected. Please try again.");

// ---- A vCard reader of the test's own: unfold, split name and value, unescape. ----

struct Card
{
    QMultiMap<QString, QString> values;   // property name → unescaped value, in file order per name
    QMap<QString, QStringList> types;      // property name → its TYPE parameters
    QString problem;

    QStringList all(const QString &name) const
    {
        QStringList list = values.values(name);
        std::reverse(list.begin(), list.end());   // QMultiMap keeps the latest first
        return list;
    }
};

QString unescape(const QString &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar next = raw.at(++i);
            out += next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(u'\n') : next;
        } else {
            out += raw.at(i);
        }
    }
    return out;
}

Card readCard(const QByteArray &bytes)
{
    Card card;
    if (!bytes.startsWith("BEGIN:VCARD\r\n") || !bytes.endsWith("END:VCARD\r\n")) {
        card.problem = QStringLiteral("not one card with CRLF line ends");
        return card;
    }
    const QString text = QString::fromUtf8(bytes).replace(QStringLiteral("\r\n "), QString());
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) {
            card.problem = QStringLiteral("a bare line break in: ") + line;
            return card;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        QStringList head = line.left(colon).split(QLatin1Char(';'));
        const QString name = head.takeFirst().toUpper();
        for (const QString &param : std::as_const(head))
            if (param.startsWith(QLatin1String("TYPE="), Qt::CaseInsensitive))
                card.types[name] << param.mid(5);
        card.values.insert(name, unescape(line.mid(colon + 1)));
    }
    return card;
}

// Every card in the address-book folder, after the saves running on worker threads are done.
QList<Card> savedCards()
{
    QThreadPool::globalInstance()->waitForDone();
    QList<Card> cards;
    const QDir folder(ContactStore::addressBookFolder());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        if (!name.endsWith(QLatin1String(".vcf")) || !file.open(QIODevice::ReadOnly)) {
            Card stray;
            stray.problem = QStringLiteral("stray file ") + name;
            cards << stray;
            continue;
        }
        cards << readCard(file.readAll());
    }
    return cards;
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject requestRow(int requestId, int senderId, const QString &name, const QString &photo = QString())
{
    return {{"id", senderId},
            {"request_id", requestId},
            {"full_name", name},
            {"personal_image", photo},
            {"connection_type", "1"},
            {"email", name.toLower().remove(' ') + "@example.com"},
            {"mobile", "7700900" + QString::number(senderId)}};
}

} // namespace

class RequestsReceiveTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LocalBackend> m_backend;
    std::unique_ptr<QTemporaryDir> m_book;
    AppDelegate *m_app = nullptr;

    RequestsReceiveVC *overlay() const { return qobject_cast<RequestsReceiveVC *>(m_app->req_pop_vc); }
    bool overlayShown() const
    {
        return overlay() && overlay()->view()->parentWidget() == m_app->window()
               && viewWithTag(m_app->window(), 99999) == overlay()->view();
    }
    ReceiveReuestCell *cellAt(int row) const
    {
        return qobject_cast<ReceiveReuestCell *>(overlay()->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(row)));
    }

    // The answers ("case_value" 5, 6, 7) the backend received from the signed-in user.
    QList<QJsonObject> answersReceived() const
    {
        QList<QJsonObject> answers;
        for (const LiveMessage &message : m_backend->liveJournal("101"))
            if (message.direction == LiveMessage::Direction::Received
                && QStringList({"5", "6", "7"}).contains(message.caseValue()))
                answers << message.message;
        return answers;
    }

    // Opens the live channel of the signed-in user; with a position, the people near it see the user.
    bool openChannel(bool withPosition)
    {
        if (withPosition) {
            m_app->str_latitude = QStringLiteral("51.500700");
            m_app->str_longitude = QStringLiteral("-0.124600");
        }
        m_app->connectWebSocket();
        return QTest::qWaitFor([this] { return m_app->isSocketConnected; }, 5000);
    }

    // Hands a message to the app as if the backend had pushed it on the open channel.
    void push(const QString &key, const QJsonObject &response)
    {
        m_app->didReceiveMessageWithString(m_app->webSocketServer, json({{"key", key}, {"response", response}}));
    }

private slots:
    void initTestCase()
    {
        m_backend = backendfixture::startBackend();
        m_backend->setSimulationDelay(0);
        qputenv("QUORVANTEL_WEBSOCKET_PORT", QByteArray::number(m_backend->webSocketPort()));
    }

    void init()
    {
        QVERIFY(m_backend->loadFixture(LocalBackend::defaultFixturePath()));   // simulated people start afresh
        m_backend->clearLiveJournal();
        harness::clearStoredState();
        m_book = std::make_unique<QTemporaryDir>();
        qputenv("QUORVANTEL_ADDRESS_BOOK", m_book->filePath("book").toUtf8());
        m_app = harness::launch();
        m_app->window()->show();
        backendfixture::signIn(*m_backend, "101");
        m_app->setLiveChannelTimingForTesting(0.05, 0.2);
        ContactsAccess::shared().setStatus(Status::Authorized);
        Toast::clearRecent();
    }

    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone();
        for (AlertController *alert : AlertController::visibleAlerts())
            alert->dismissViewControllerAnimated(false);
        if (m_app)
            m_app->stopSocket();
        QTest::qWait(50);   // what is still on the way reaches the backend before its journal is cleared
        harness::terminate();
        m_app = nullptr;
        qunsetenv("QUORVANTEL_ADDRESS_BOOK");
    }

    // A simulated person shares her friendly card on sight; the user answers it from the overlay.
    void answersGoToTheBackend_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caseValue");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("saved");
        QTest::newRow("accept") << "btn_accept" << "5" << "Request accepted" << true;
        QTest::newRow("reject") << "btn_reject" << "6" << "Request rejected" << false;
        QTest::newRow("accept and send back") << "btn_send" << "7" << "Request accepted and your card sent" << false;
    }

    void answersGoToTheBackend()
    {
        QFETCH(QString, button);
        QFETCH(QString, caseValue);
        QFETCH(QString, reply);
        QFETCH(bool, saved);
        // Not asked yet: an accept brings up the access prompt, and the answer does not wait for it.
        ContactsAccess::shared().setStatus(Status::NotDetermined);

        QVERIFY(!overlayShown());
        QVERIFY(openChannel(true));
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 5000);
        QCOMPARE(overlay()->array_list.size(), 1);
        const QJsonObject row = overlay()->array_list.at(0);
        QCOMPARE(row.value("full_name").toString(), QString("Priya Natarajan"));
        QTRY_VERIFY(cellAt(0) && cellAt(0)->isVisible());
        QCOMPARE(cellAt(0)->lbl_title->text(), QString("Priya Natarajan"));
        if (caseValue == "5")
            harness::saveScreenshot("requests-receive-overlay");

        QTest::mouseClick(cellAt(0)->findChild<QPushButton *>(button), Qt::LeftButton);
        QTRY_COMPARE(answersReceived().size(), 1);
        const QJsonObject answer = answersReceived().at(0);
        QCOMPARE(answer.value("case_value").toString(), caseValue);
        QCOMPARE(answer.value("request_id").toString(), platform::describe(row.value("request_id")));
        QCOMPARE(answer.value("customer_id").toInt(), 101);
        QTRY_COMPARE(Toast::lastText(), reply);   // the backend took it

        // The only row was answered: the overlay leaves, and the request leaves the shared list.
        QVERIFY(!overlayShown());
        QVERIFY(!viewWithTag(m_app->window(), 99999));
        QVERIFY(StoreManager::shared()->global_requests_list.isEmpty());

        if (saved) {
            AlertController *prompt = ContactsAccess::shared().prompt();
            QVERIFY(prompt);
            QVERIFY(prompt->tapAction("OK"));
            const QList<Card> cards = savedCards();
            QCOMPARE(cards.size(), 1);
            QVERIFY2(cards.at(0).problem.isEmpty(), qPrintable(cards.at(0).problem));
            // A friendly card: the full name, the personal e-mail and phone only.
            QCOMPARE(cards.at(0).all("FN"), QStringList({"Priya Natarajan"}));
            QCOMPARE(cards.at(0).all("EMAIL"), QStringList({"priya.natarajan@quorvantel.test"}));
            QCOMPARE(cards.at(0).all("TEL"), QStringList({"9876500203"}));
            QCOMPARE(cards.at(0).types.value("TEL"), QStringList({"home"}));
        } else {
            QVERIFY(!ContactsAccess::shared().prompt());
            QVERIFY(savedCards().isEmpty());
        }
    }

    // The user shares with someone who accepts and sends a card back: saved with no overlay shown.
    void returnedCardIsSavedWhileTheOverlayIsHidden()
    {
        QVERIFY(openChannel(false));
        m_app->str_to_customer_id = "202";
        m_app->str_card_type = "1";
        QVERIFY(m_app->ShareContactsToBusinessOrFriendly());

        QTRY_COMPARE_WITH_TIMEOUT(savedCards().size(), 1, 5000);
        QVERIFY(!overlayShown());
        const Card card = savedCards().at(0);
        QVERIFY2(card.problem.isEmpty(), qPrintable(card.problem));
        // His business card came back: the professional name, the business e-mail and phone.
        QCOMPARE(card.all("FN"), QStringList({"Tomás Rivera"}));
        QCOMPARE(card.all("EMAIL"), QStringList({"tomas@northbank-trading.test"}));
        QCOMPARE(card.all("TEL"), QStringList({"7700900203"}));
    }

    void contactFieldsFollowTheCardType_data()
    {
        QTest::addColumn<QJsonObject>("person");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QStringList>("phones");
        const QJsonObject all{{"full_name", "Ada Lovelace"},    {"professional_name", "Countess Lovelace"},
                              {"email", "ada@home.example"},    {"business_email", "ada@work.example"},
                              {"mobile", "07700 900001"},       {"business_mobile", "020 7946 0002"}};
        auto with = [&all](QJsonObject changes) {
            QJsonObject person = all;
            for (auto it = changes.begin(); it != changes.end(); ++it)
                person.insert(it.key(), it.value());
            return person;
        };
        QTest::newRow("business") << with({{"connection_type", "2"}}) << "Countess Lovelace"
                                  << QStringList{"ada@work.example"} << QStringList{"020 7946 0002"};
        QTest::newRow("business without professional name")
            << with({{"connection_type", "2"}, {"professional_name", ""}}) << "Ada Lovelace"
            << QStringList{"ada@work.example"} << QStringList{"020 7946 0002"};
        QTest::newRow("friendly, business values present") << with({{"connection_type", "1"}}) << "Ada Lovelace"
                                                           << QStringList{"ada@home.example"} << QStringList{"07700 900001"};
        QTest::newRow("both: business first") << with({{"connection_type", "3"}}) << "Ada Lovelace"
                                              << QStringList{"ada@work.example", "ada@home.example"}
                                              << QStringList{"020 7946 0002", "07700 900001"};
        QTest::newRow("no type: both") << all << "Ada Lovelace" << QStringList{"ada@work.example", "ada@home.example"}
                                       << QStringList{"020 7946 0002", "07700 900001"};
        QTest::newRow("type as a number, empty values left out")
            << with({{"connection_type", 1}, {"email", ""}}) << "Ada Lovelace" << QStringList{}
            << QStringList{"07700 900001"};
        QTest::newRow("phone as a number") << with({{"connection_type", "1"}, {"mobile", 7700900123.0}})
                                           << "Ada Lovelace" << QStringList{"ada@home.example"}
                                           << QStringList{"7700900123"};
        // A peer's name cannot start a property of its own or split into several values.
        QTest::newRow("separators and a line break in the name")
            << with({{"connection_type", "1"}, {"full_name", "Doe, Jane; Q\nEMAIL:evil@example.com"}})
            << "Doe, Jane; Q\nEMAIL:evil@example.com" << QStringList{"ada@home.example"} << QStringList{"07700 900001"};
    }

    void contactFieldsFollowTheCardType()
    {
        QFETCH(QJsonObject, person);
        QFETCH(QString, name);
        QFETCH(QStringList, emails);
        QFETCH(QStringList, phones);

        NotificationCenter::defaultCenter().postNotification("ContactSave", QVariant(), person.toVariantMap());
        const QList<Card> cards = savedCards();
        QCOMPARE(cards.size(), 1);
        const Card &card = cards.at(0);
        QVERIFY2(card.problem.isEmpty(), qPrintable(card.problem));
        QCOMPARE(card.all("FN"), QStringList{name});
        QCOMPARE(card.all("EMAIL"), emails);
        QCOMPARE(card.all("TEL"), phones);
        QCOMPARE(card.types.value("TEL"), QStringList(phones.size(), "home"));
        QVERIFY(!card.values.contains("ORG") && !card.values.contains("PHOTO"));
    }

    // Rows sharing a request id go together; the answered request does not come back; a row
    // without photo shows the placeholder.
    void rowsOfOneRequestAreAnsweredOnce()
    {
        QVERIFY(openChannel(false));
        push("new_request", {{"data", requestRow(900, 301, "Ana Silva")}});
        push("new_request", {{"data", requestRow(900, 302, "Ana Silva (again)", "https://img.invalid/a.jpg")}});
        push("new_request", {{"data", requestRow(901, 303, "Ben Okoro")}});
        QVERIFY(overlayShown());
        QTRY_COMPARE(overlay()->array_list.size(), 3); // a burst is handled in slices
        QTRY_VERIFY(cellAt(2) && cellAt(2)->isVisible());
        QCOMPARE(imageNameOf(cellAt(0)->img_icon), QString("dummy_face.png"));
        QCOMPARE(imageNameOf(cellAt(1)->img_icon), QString("https://img.invalid/a.jpg"));

        QTest::mouseClick(cellAt(1)->btn_reject, Qt::LeftButton);
        QTRY_COMPARE(answersReceived().size(), 1);
        QCOMPARE(answersReceived().at(0).value("request_id").toString(), QString("900"));
        QCOMPARE(overlay()->str_request_id, QString("900"));
        QCOMPARE(overlay()->array_list.size(), 1);
        QCOMPARE(overlay()->array_list.at(0).value("full_name").toString(), QString("Ben Okoro"));
        QVERIFY(overlayShown());
        QTRY_COMPARE(cellAt(0)->lbl_title->text(), QString("Ben Okoro"));

        // Closing hides the overlay; the next request brings it back, with the waiting row but
        // without the answered ones.
        overlay()->view()->findChild<QPushButton *>("closeButton")->click();
        QVERIFY(!overlayShown());
        push("new_request", {{"data", requestRow(902, 304, "Cleo Park")}});
        QVERIFY(overlayShown());
        QCOMPARE(overlay()->str_request_id, QString(""));
        QStringList names;
        for (const QJsonObject &row : std::as_const(overlay()->array_list))
            names << row.value("full_name").toString();
        QCOMPARE(names, QStringList({"Ben Okoro", "Cleo Park"}));
        // Answering the new row is the next answer on the channel: closing sent none.
        QTRY_VERIFY(cellAt(1) && cellAt(1)->isVisible());
        QTest::mouseClick(cellAt(1)->btn_reject, Qt::LeftButton);
        QTRY_COMPARE(answersReceived().size(), 2);
        QCOMPARE(answersReceived().at(1).value("request_id").toString(), QString("902"));
        QVERIFY(savedCards().isEmpty());
    }

    void answerIsNotShownAsSentOnAClosedChannel()
    {
        QVERIFY(openChannel(false));
        push("new_request", {{"data", requestRow(910, 305, "Dev Patel")}});
        QTRY_VERIFY(cellAt(0) && cellAt(0)->isVisible());
        m_app->stopSocket();
        QTRY_VERIFY(!m_app->isSocketConnected);

        for (const char *button : {"btn_accept", "btn_reject", "btn_send"}) {
            Toast::clearRecent();
            QTest::mouseClick(cellAt(0)->findChild<QPushButton *>(button), Qt::LeftButton);
            QTRY_COMPARE(Toast::lastText(), kNotSent);
            QVERIFY(overlayShown());
            QCOMPARE(overlay()->array_list.size(), 1);
        }
        QCOMPARE(StoreManager::shared()->global_requests_list.size(), 1);
        QVERIFY(savedCards().isEmpty());   // the accept did not save a person it could not answer

        // Open again: the same row is answered once.
        QVERIFY(openChannel(false));
        QTest::mouseClick(cellAt(0)->btn_accept, Qt::LeftButton);
        QTRY_COMPARE(answersReceived().size(), 1);
        QVERIFY(!overlayShown());
        QCOMPARE(savedCards().size(), 1);
    }

    // The person is saved only for an accept that went out: not right after the channel was
    // stopped (before its close arrives), nor when the answer cannot be sent for another reason.
    void acceptThatDoesNotGoOutSavesNobody_data()
    {
        QTest::addColumn<bool>("stopChannel");
        QTest::newRow("channel just stopped") << true;
        QTest::newRow("no signed-in user") << false;
    }

    void acceptThatDoesNotGoOutSavesNobody()
    {
        QFETCH(bool, stopChannel);
        QVERIFY(openChannel(false));
        push("new_request", {{"data", requestRow(915, 311, "Jo Marsh")}});
        QTRY_VERIFY(cellAt(0) && cellAt(0)->isVisible());
        if (stopChannel) {
            m_app->stopSocket();
            QVERIFY(!m_app->isSocketConnected); // at once, not when the close comes back
        } else {
            UserDefaults::standard().removeObjectForKey("userDetails");
        }
        QTest::mouseClick(cellAt(0)->btn_accept, Qt::LeftButton);
        QTRY_COMPARE(Toast::lastText(), kNotSent);
        QCOMPARE(overlay()->array_list.size(), 1);
        QVERIFY(savedCards().isEmpty());
        QVERIFY(answersReceived().isEmpty());
    }

    // An address book that cannot be written: the answer still goes out, and the user learns which
    // contact is missing.
    void contactThatCannotBeSavedIsNamed()
    {
        QFile blocker(m_book->filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("QUORVANTEL_ADDRESS_BOOK", blocker.fileName().toUtf8() + "/book");
        QVERIFY(openChannel(false));
        push("new_request", {{"data", requestRow(916, 312, "Kai Lund")}});
        QTRY_VERIFY(cellAt(0) && cellAt(0)->isVisible());
        QTest::mouseClick(cellAt(0)->btn_accept, Qt::LeftButton);
        QTRY_COMPARE(answersReceived().size(), 1);
        QVERIFY(!overlayShown());
        QTRY_VERIFY(Toast::recentTexts().contains("Kai Lund could not be saved to your contacts."));
    }

    void deniedAccessShowsOneSheetAndSavesNothing()
    {
        ContactsAccess::shared().setStatus(Status::Denied);
        QVERIFY(openChannel(false));
        push("new_request", {{"data", requestRow(920, 306, "Eli Moss")}});
        push("new_request", {{"data", requestRow(921, 307, "Fay Lin")}});
        QTRY_VERIFY(cellAt(1) && cellAt(1)->isVisible());

        // A returned card and an accept meet the refusal together: one sheet.
        push("request_accepted_send", {{"message", "Gus accepted"}, {"data", requestRow(0, 308, "Gus Hale")}});
        QTest::mouseClick(cellAt(0)->btn_accept, Qt::LeftButton);
        QList<AlertController *> alerts = AlertController::visibleAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.at(0)->title(), QString("Access to contacts."));
        QCOMPARE(alerts.at(0)->message(), QString("This app requires access to contacts because ..."));
        QCOMPARE(alerts.at(0)->preferredStyle(), AlertController::Style::ActionSheet);
        QCOMPARE(alerts.at(0)->actionTitles(), QStringList({"Go to Settings", "Cancel"}));
        // The request is still answered.
        QTRY_COMPARE(answersReceived().size(), 1);
        QCOMPARE(answersReceived().at(0).value("case_value").toString(), QString("5"));
        harness::saveScreenshot("requests-receive-denied-sheet");

        // Gone, the sheet shows again for the next accept; "Go to Settings" opens the settings.
        QVERIFY(alerts.at(0)->tapAction("Cancel"));
        QVERIFY(AlertController::visibleAlerts().isEmpty());
        QTest::mouseClick(cellAt(0)->btn_accept, Qt::LeftButton);
        alerts = AlertController::visibleAlerts();
        QCOMPARE(alerts.size(), 1);
        QVERIFY(alerts.at(0)->tapAction("Go to Settings"));
        QTRY_VERIFY(qobject_cast<SettingsDialog *>(m_app->window()->topPresentedViewController()));
        QTRY_COMPARE(answersReceived().size(), 2);
        QVERIFY(!overlayShown());
        QVERIFY(savedCards().isEmpty());
    }

    void viewVariantAnswersAndLeaves()
    {
        QVERIFY(openChannel(false));
        StoreManager::shared()->global_requests_list = {requestRow(930, 309, "Hana Ito"), requestRow(931, 310, "Ian Roe")};
        auto *variant = new RequestsReceiveView;
        QPointer<RequestsReceiveView> alive(variant);
        variant->setGeometry(m_app->window()->rect());
        m_app->window()->addSubview(variant);
        QTRY_VERIFY(variant->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(1)));
        QCOMPARE(variant->array_list.size(), 2);
        auto *cell = qobject_cast<ReceiveReuestCell *>(variant->tbl_list->cellForRowAtIndexPath(IndexPath::forRow(1)));
        QCOMPARE(cell->lbl_title->text(), QString("Ian Roe"));

        QTest::mouseClick(cell->btn_send, Qt::LeftButton);
        QTRY_COMPARE(answersReceived().size(), 1);
        QCOMPARE(answersReceived().at(0).value("case_value").toString(), QString("7"));
        QCOMPARE(answersReceived().at(0).value("request_id").toString(), QString("931"));
        QVERIFY(!alive || alive->parentWidget() != m_app->window());
        QVERIFY(savedCards().isEmpty());
        delete alive.data();
    }
};

QTEST_MAIN(RequestsReceiveTest)
#include "tst_requestsreceive.moc"
