// The address book: vCard files read back by a reader of the test's own, the access prompt and its
// remembered answer, the settings dialog, atomic writes and saves from worker threads.
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/services/ContactStore.h"
#include "platform/services/ContactsAccess.h"
#include "platform/ui/SettingsDialog.h"
#include "platform/services/SystemSettings.h"
#include "platform/storage/UserDefaults.h"
#include "platform/services/VCardWriter.h"
#include "platform/ui/Window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace platform;
using Status = ContactsAccess::Status;

namespace {

// ---- A reader of the test's own: check the physical form, unfold, split, unescape. ----

struct Property
{
    QString name;
    QMap<QString, QString> params;   // upper-case name → decoded value
    QString value;                   // still escaped
};

// What readCard returns: the properties in file order, or a problem text where reading stopped, in
// which case the properties may be partial.
struct ParsedCard
{
    QList<Property> properties;
    QString problem;   // "" when the bytes are a well-formed card

    // Returns every property of that name in file order; an absent name gives an empty list, so
    // value(0) yields a default Property with an empty value.
    QList<Property> all(const QString &name) const
    {
        QList<Property> found;
        for (const Property &property : properties)
            if (property.name == name)
                found << property;
        return found;
    }
    // Names in file order, used to check the exact sequence of properties on a card.
    QStringList names() const
    {
        QStringList list;
        for (const Property &property : properties)
            list << property.name;
        return list;
    }
};

// Whether the bytes are complete UTF-8 on their own (no sequence cut at either end).
bool isCompleteUtf8(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes.at(i));
        // The lead byte gives the sequence length: 0xC3 >> 5 is 0x6 (two bytes), 0xE2 >> 4 is 0xE
        // (three), 0xF0 >> 3 is 0x1E (four); a continuation byte such as 0x80 matches none and
        // gives 0, so a row starting mid-character fails.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // A sequence running past the end means the row was cut inside a character.
        if (length == 0 || i + length > bytes.size())
            return false;
        // Each following byte must have the form 10xxxxxx, which masking with 0xC0 leaves as 0x80.
        for (int k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes.at(i + k)) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Undoes backslash escapes: \n or \N becomes a line break and any other escaped character stands
// for itself, so "a\,b\\" gives "a,b\"; a lone backslash at the end is kept.
QString unescape(const QString &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar next = raw.at(++i);
            out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(u'\n') : next;
        } else {
            out += raw.at(i);
        }
    }
    return out;
}

// Splits at a separator that is neither escaped nor quoted.
QStringList splitUnescaped(const QString &raw, QChar separator, bool quotes = false)
{
    // Starting with one empty part makes an empty input give one empty value, and "a;;b" give
    // three parts.
    QStringList parts{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // Without quote handling a backslash and the character after it are kept together
        // unchanged, so "a\;b;c" splits into "a\;b" and "c"; unescaping is left to the caller.
        if (c == QLatin1Char('\\') && !quotes && i + 1 < raw.size()) {
            parts.last() += c;
            parts.last() += raw.at(++i);
        } else if (quotes && c == QLatin1Char('"')) {
            quoted = !quoted;
            parts.last() += c;
        } else if (c == separator && !quoted) {
            parts << QString();
        } else {
            parts.last() += c;
        }
    }
    return parts;
}

// Drops surrounding double quotes, then undoes caret escapes: ^n becomes a line break, ^' a double
// quote, and any other character after a caret, such as ^^, stands for itself; "a^'b^^" gives
// a"b^.
QString decodeParameter(QString value)
{
    // The size check keeps a single quote character, which both starts and ends the text, from
    // being stripped.
    if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2)
        value = value.mid(1, value.size() - 2);
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('^') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            out += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('\'') ? QChar(u'"') : next;
        } else {
            out += value.at(i);
        }
    }
    return out;
}

// Checks the physical form of a card, then unfolds continuation lines and splits each logical line
// into name, parameters and raw value; the first problem found stops reading.
ParsedCard readCard(const QByteArray &bytes)
{
    ParsedCard card;
    if (!bytes.endsWith("\r\n")) {
        card.problem = QStringLiteral("the card does not end with CRLF");
        return card;
    }
    QList<QByteArray> logical;
    // Dropping the final CRLF first means every row but the last must still end in CR;
    // "A\r\nB\r\n" becomes rows "A\r" and "B".
    const QList<QByteArray> rows = bytes.chopped(2).split('\n');
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QByteArray row = rows.at(r);
        if (r + 1 < rows.size()) {
            if (!row.endsWith('\r')) {
                card.problem = QStringLiteral("line %1 ends with a bare LF").arg(r + 1);
                return card;
            }
            row.chop(1);
        }
        // A CR still left in the row would be a lone one inside a line.
        if (row.contains('\r')) {
            card.problem = QStringLiteral("line %1 holds a bare CR").arg(r + 1);
            return card;
        }
        // The 75 limit counts octets, not characters, and a fold may not fall inside a multi-byte
        // character.
        if (row.size() > 75 || !isCompleteUtf8(row)) {
            card.problem = QStringLiteral("line %1 is %2 octets or cuts a character").arg(r + 1).arg(row.size());
            return card;
        }
        // A row starting with a space or tab continues the previous logical line; exactly one
        // leading character is removed, so folded text rejoins without the fold's whitespace.
        if (row.startsWith(' ') || row.startsWith('\t')) {
            if (logical.isEmpty()) {
                card.problem = QStringLiteral("the card starts with a continuation line");
                return card;
            }
            logical.last() += row.mid(1);
        } else {
            logical << row;
        }
    }
    for (const QByteArray &bytesOfLine : std::as_const(logical)) {
        const QString line = QString::fromUtf8(bytesOfLine);
        // The value starts after the first colon outside a quoted parameter.
        qsizetype colon = -1;
        bool quoted = false;
        // Quotes toggle a flag, so a colon inside a quoted parameter, such as a label holding a
        // colon, is not taken as the start of the value.
        for (qsizetype i = 0; i < line.size() && colon < 0; ++i) {
            if (line.at(i) == QLatin1Char('"'))
                quoted = !quoted;
            else if (line.at(i) == QLatin1Char(':') && !quoted)
                colon = i;
        }
        if (colon < 0) {
            card.problem = QStringLiteral("no colon in: ") + line;
            return card;
        }
        // The head holds the name and then the parameters; names are upper-cased so lookups such
        // as "TYPE" ignore the writer's case.
        QStringList head = splitUnescaped(line.left(colon), QLatin1Char(';'), true);
        Property property;
        property.name = head.takeFirst().toUpper();
        for (const QString &param : std::as_const(head)) {
            // A parameter without '=' gives -1 here, and left(-1) and mid(0) both return the whole
            // text, so it becomes its own name and value.
            const qsizetype eq = param.indexOf(QLatin1Char('='));
            property.params.insert(param.left(eq).toUpper(), decodeParameter(param.mid(eq + 1)));
        }
        property.value = line.mid(colon + 1);
        card.properties << property;
    }
    return card;
}

// An unreadable file yields empty bytes, which readCard reports as not ending in CRLF, so a failed
// read still fails the check.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a folder, hidden ones (temporary files) included.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Every contact also carries one unlabelled email and one home phone, so the tests can see that
// text put into a name neither adds nor displaces other properties.
MutableContact contactNamed(const QString &given, const QString &family = QString())
{
    MutableContact contact;
    contact.setGivenName(given);
    contact.setFamilyName(family);
    contact.setEmailAddresses({LabeledValue<QString>(QString(), QStringLiteral("real@example.com"))});
    contact.setPhoneNumbers({LabeledValue<PhoneNumber>(LabelHome, PhoneNumber::phoneNumberWithStringValue("+44 20 7946 0000"))});
    return contact;
}

// A delegate that only reports a finished launch, handed to each launch() of the application.
class TestDelegate : public ApplicationDelegate
{
public:
    bool didFinishLaunchingWithOptions(Application *, const QVariantMap &) override { return true; }
};

// What access completions reported, from whatever thread they ran on.
struct Answers
{
    QMutex mutex;
    QList<bool> granted;
    QStringList errors;
    bool anyOnMainThread = false;

    // Each call returns a completion that appends under the mutex; it captures this, so each test
    // waits for the workers before its Answers goes out of scope.
    ContactsAccess::Completion record()
    {
        // The main thread is taken from the application object rather than the current thread, so
        // the check holds wherever record() is called.
        QThread *mainThread = QCoreApplication::instance()->thread();
        return [this, mainThread](bool isGranted, const QString &error) {
            QMutexLocker lock(&mutex);
            granted << isGranted;
            errors << error;
            // The flag is sticky: one completion on the main thread is enough to fail a later
            // check.
            anyOnMainThread = anyOnMainThread || QThread::currentThread() == mainThread;
        };
    }
};

// Blocks until the global thread pool has no queued or running task, so the checks that follow see
// every completion run there.
void waitForWorkers()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace

class ContactStoreTest : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole test case, so the user defaults file survives terminate and relaunch
    // inside a test.
    QTemporaryDir m_state;
    // Recreated in init, so each test function starts with an empty address book.
    std::unique_ptr<QTemporaryDir> m_book;

    QString defaultsFile() const { return m_state.filePath(QStringLiteral("defaults.ini")); }
    void launch() { Application::shared().launch(new TestDelegate, QVariantMap(), false); }
    void terminate()
    {
        // Workers are drained first so no completion is still running while the application is
        // torn down.
        waitForWorkers();
        Application::shared().terminate();
        // Objects scheduled with deleteLater are destroyed now, since no event loop runs between
        // the steps of a test to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Saves one contact through a store using the default folder, returning the error text and
    // putting the outcome in *ok.
    QString saveOne(const MutableContact &contact, bool *ok)
    {
        SaveRequest request;
        request.addContact(contact);
        QString error;
        *ok = ContactStore().executeSaveRequest(request, &error);
        return error;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvantel"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvantel"));
        // Test mode makes QStandardPaths use separate test locations, so the tests leave the
        // user's own folders alone.
        QStandardPaths::setTestModeEnabled(true);
        // User defaults are kept in a file inside m_state instead of their normal place.
        UserDefaults::standard().resetForTesting(defaultsFile());
    }

    void init()
    {
        m_book = std::make_unique<QTemporaryDir>();
        // The address book lives in a folder of its own inside the temporary folder.
        qputenv("QUORVANTEL_ADDRESS_BOOK", m_book->filePath(QStringLiteral("book")).toUtf8());
        launch();
        // Access status is reset because it is remembered in user defaults, which persist from one
        // test to the next.
        ContactsAccess::shared().setStatus(Status::NotDetermined);
    }

    void cleanup()
    {
        // A test that ended the run itself, as unansweredPromptRefusesAndAsksAgain does, is not
        // terminated again.
        if (Application::shared().delegate())
            terminate();
        qunsetenv("QUORVANTEL_ADDRESS_BOOK");
    }

    void textValuesStayOneValue_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("expectedGiven");
        // Each row puts separators or line breaks in a name; the card must keep them inside one
        // value and add no property.
        QTest::newRow("comma, semicolon, line break and a property")
            << "Doe, Jane; Q\nEMAIL:evil@example.com" << "" << "Doe, Jane; Q\nEMAIL:evil@example.com";
        // CR and CRLF both come back as a single line break, so no raw END:VCARD line can appear.
        QTest::newRow("CRLF and CR are line breaks") << "a\r\nEND:VCARD\rb" << "" << "a\nEND:VCARD\nb";
        QTest::newRow("backslashes stay literal") << "back\\slash\\n\\;" << "" << "back\\slash\\n\\;";
        // NUL, ESC and DEL are dropped while the tab survives.
        QTest::newRow("control characters are dropped")
            << QString("nul") + QChar(0) + "esc\x1b" + "del\x7f" + "\tend" << "" << "nulescdel\tend";
        // Separators in the family name must stay within N's first component and within FN.
        QTest::newRow("family name with separators") << "Ada" << "Love;lace, Jr.\\" << "Ada";
    }

    void textValuesStayOneValue()
    {
        QFETCH(QString, given);
        QFETCH(QString, family);
        QFETCH(QString, expectedGiven);

        // A fixed UID keeps the card from depending on a random one.
        const ParsedCard card = readCard(VCardWriter::card(contactNamed(given, family), "0000-uid"));
        QVERIFY2(card.problem.isEmpty(), qPrintable(card.problem));
        // The exact name list shows the text in the names added no EMAIL, END or other property.
        QCOMPARE(card.names(), QStringList({"BEGIN", "VERSION", "UID", "FN", "N", "EMAIL", "TEL", "END"}));
        QCOMPARE(unescape(card.all("EMAIL").value(0).value), QString("real@example.com"));

        const QStringList n = splitUnescaped(card.all("N").value(0).value, QLatin1Char(';'));
        // N must have exactly five components; an unescaped semicolon in a name would add more.
        QCOMPARE(n.size(), 5);
        // An unescaped comma would make a list of several values.
        const QStringList rawValues = QStringList(n) << card.all("FN").value(0).value;
        // Splitting on commas must give one value for each N component and for FN.
        for (const QString &raw : rawValues)
            QCOMPARE(splitUnescaped(raw, QLatin1Char(',')).size(), 1);
        QCOMPARE(unescape(n.at(0)), family);
        QCOMPARE(unescape(n.at(1)), expectedGiven);
        // FN joins given and family with one space, or is just the given name when the family is
        // empty; the last row gives "Ada Love;lace, Jr.\".
        const QString expectedFormatted = family.isEmpty() ? expectedGiven : expectedGiven + " " + family;
        QCOMPARE(unescape(card.all("FN").value(0).value), expectedFormatted);
    }

    void longValuesFoldAtCharacterBoundaries_data()
    {
        QTest::addColumn<QString>("value");
        // 200 ASCII letters need several folds; the later rows put multi-byte characters where
        // folds fall.
        QTest::newRow("ascii") << QString(200, QLatin1Char('a'));
        QTest::newRow("two-byte") << QString(100, QChar(0xe9));
        // The two leading ASCII letters shift every three-byte character relative to the row ends.
        QTest::newRow("three-byte, shifted") << "ab" + QString(60, QChar(0x20ac));
        QTest::newRow("four-byte") << QString::fromUtf8("x") + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(40);
        // Each repetition holds four characters that are written escaped, so escaped text must
        // unfold and unescape back to the same value.
        QTest::newRow("escapes across folds") << QString(",;\\\n").repeated(40);
    }

    void longValuesFoldAtCharacterBoundaries()
    {
        QFETCH(QString, value);
        const QByteArray bytes = VCardWriter::card(contactNamed(value), "0000-uid");
        const ParsedCard card = readCard(bytes);
        QVERIFY2(card.problem.isEmpty(), qPrintable(card.problem));
        // At least one fold must occur, or the row checks in readCard would test nothing.
        QVERIFY(bytes.contains("\r\n "));
        QCOMPARE(unescape(card.all("FN").value(0).value), value);
        // Only one FN: folded text must not start a new property.
        QCOMPARE(card.all("FN").size(), 1);
    }

    void savedContactsReadBack()
    {
        // Authorized, so the save goes through without a prompt.
        ContactsAccess::shared().setStatus(Status::Authorized);
        MutableContact contact = contactNamed("Ada", "Lovelace");
        // Quotes, a colon and a caret in a label all have to survive parameter quoting, which
        // readCard undoes in decodeParameter.
        const QString oddLabel = "other \"label\": x^";
        contact.setEmailAddresses({LabeledValue<QString>(QString(), "ada@example.com"),
                                   LabeledValue<QString>(oddLabel, "ada@home.example")});
        contact.setPhoneNumbers({LabeledValue<PhoneNumber>(LabelHome, PhoneNumber::phoneNumberWithStringValue("+1 555 0100")),
                                 LabeledValue<PhoneNumber>(LabelHome, PhoneNumber::phoneNumberWithStringValue("07700 900123"))});
        // The same person twice: two contacts.
        SaveRequest request;
        request.addContact(contact);
        // Adding the same contact twice must give two files, checked to differ at the end.
        request.addContact(contact);
        QString error;
        QVERIFY2(ContactStore().executeSaveRequest(request, &error), qPrintable(error));

        const QString folder = ContactStore::addressBookFolder();
        const QStringList files = entriesOf(folder);
        QCOMPARE(files.size(), 2);   // nothing else: no temporary file is left behind
        // Files are named by a lower-case UUID with .vcf; the UID property must repeat that UUID.
        static const QRegularExpression uuidFile("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.vcf$");
        for (const QString &name : files) {
            QVERIFY2(uuidFile.match(name).hasMatch(), qPrintable(name));
            const ParsedCard card = readCard(readFile(QDir(folder).filePath(name)));
            QVERIFY2(card.problem.isEmpty(), qPrintable(card.problem));
            QCOMPARE(card.names().mid(0, 2), QStringList({"BEGIN", "VERSION"}));
            QCOMPARE(card.properties.value(1).value, QString("4.0"));
            QCOMPARE(card.names().last(), QString("END"));
            // chopped(4) removes ".vcf", leaving the UUID.
            QCOMPARE(card.all("UID").value(0).value, "urn:uuid:" + name.chopped(4));
            QCOMPARE(unescape(card.all("FN").value(0).value), QString("Ada Lovelace"));

            const QList<Property> emails = card.all("EMAIL");
            QCOMPARE(emails.size(), 2);
            // The raw value is compared, since an address needs no escaping.
            QCOMPARE(emails.at(0).value, QString("ada@example.com"));
            // An empty label writes no TYPE parameter at all.
            QVERIFY(!emails.at(0).params.contains("TYPE"));
            QCOMPARE(emails.at(1).value, QString("ada@home.example"));
            QCOMPARE(emails.at(1).params.value("TYPE"), oddLabel);

            const QList<Property> phones = card.all("TEL");
            QCOMPARE(phones.size(), 2);
            QCOMPARE(phones.at(0).value, QString("+1 555 0100"));
            QCOMPARE(phones.at(1).value, QString("07700 900123"));
            // LabelHome must come out as TYPE home on each phone.
            for (const Property &phone : phones)
                QCOMPARE(phone.params.value("TYPE"), QString("home"));
        }
        QVERIFY(files.at(0) != files.at(1));
    }

    void accessIsAskedOnceAndRemembered_data()
    {
        QTest::addColumn<QString>("tap");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<int>("stored");
        QTest::newRow("OK") << "OK" << true << int(Status::Authorized);
        QTest::newRow("Don't Allow") << "Don't Allow" << false << int(Status::Denied);
    }

    void accessIsAskedOnceAndRemembered()
    {
        QFETCH(QString, tap);
        QFETCH(bool, granted);
        QFETCH(int, stored);

        Answers answers;
        ContactStore store;
        // NotDetermined because init reset it.
        QCOMPARE(ContactStore::authorizationStatusForEntityType(ContactStore::EntityType::Contacts), Status::NotDetermined);
        store.requestAccessForEntityType(ContactStore::EntityType::Contacts, answers.record());
        // A second request while the prompt is up waits for the same answer.
        store.requestAccessForEntityType(ContactStore::EntityType::Contacts, answers.record());

        // Two requests produced one alert, the one ContactsAccess holds as its prompt.
        const QList<AlertController *> alerts = AlertController::visibleAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.at(0), ContactsAccess::shared().prompt());
        QCOMPARE(alerts.at(0)->title(), QString("\u201CQuorvantel\u201D Would Like to Access Your Contacts"));
        QCOMPARE(alerts.at(0)->actionTitles(), QStringList({"Don't Allow", "OK"}));
        // Draining the workers before the tap shows that no completion runs while the prompt is
        // waiting.
        waitForWorkers();
        QVERIFY(answers.granted.isEmpty());

        // One tap answers both pending requests.
        QVERIFY(alerts.at(0)->tapAction(tap));
        waitForWorkers();
        QCOMPARE(answers.granted, QList<bool>({granted, granted}));
        // Completions run off the main thread.
        QVERIFY(!answers.anyOnMainThread);
        QCOMPARE(int(ContactStore::authorizationStatusForEntityType(ContactStore::EntityType::Contacts)), stored);

        // Kept across runs: a new run reads the same user defaults.
        terminate();
        // Re-reading the same file after terminate stands for a new run; launch() then finds the
        // stored status.
        UserDefaults::standard().resetForTesting(defaultsFile());
        launch();
        QCOMPARE(int(ContactsAccess::shared().status()), stored);
        // store was made before terminate and is still used after relaunch.
        store.requestAccessForEntityType(ContactStore::EntityType::Contacts, answers.record());
        // A remembered answer is given to this third completion without showing an alert.
        QVERIFY(AlertController::visibleAlerts().isEmpty());
        waitForWorkers();
        QCOMPARE(answers.granted, QList<bool>({granted, granted, granted}));
    }

    void withoutAccessNothingIsSaved_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("denied") << int(Status::Denied);
        QTest::newRow("restricted") << int(Status::Restricted);
        // An unanswered NotDetermined state is refused for a save too.
        QTest::newRow("not determined") << int(Status::NotDetermined);
    }

    void withoutAccessNothingIsSaved()
    {
        QFETCH(int, status);
        ContactsAccess::shared().setStatus(Status(status));

        bool ok = true;
        const QString error = saveOne(contactNamed("Ada"), &ok);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());

        // A NotDetermined request would open a prompt, so only settled states take this branch.
        if (Status(status) != Status::NotDetermined) {
            // A refusal is not asked again; the completion says no, and a save made there fails too.
            QAtomicInt savedFromCompletion(-1);
            Answers answers;
            auto record = answers.record();
            ContactStore().requestAccessForEntityType(ContactStore::EntityType::Contacts,
                                                      [&, record](bool granted, const QString &why) {
                                                          record(granted, why);
                                                          SaveRequest request;
                                                          request.addContact(contactNamed("Ada"));
                                                          savedFromCompletion = ContactStore().executeSaveRequest(request);
                                                      });
            QVERIFY(AlertController::visibleAlerts().isEmpty());
            waitForWorkers();
            QCOMPARE(answers.granted, QList<bool>({false}));
            QVERIFY(!answers.errors.value(0).isEmpty());
            QCOMPARE(savedFromCompletion.loadRelaxed(), 0);
        }
        // The folder stays empty or absent; entryList on a missing folder also gives an empty
        // list.
        QVERIFY(entriesOf(ContactStore::addressBookFolder()).isEmpty());
    }

    void failedWritesLeaveNoFile()
    {
        ContactsAccess::shared().setStatus(Status::Authorized);

        // The folder cannot be made: a file stands where it should be.
        QFile blocker(m_book->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SaveRequest one;
        one.addContact(contactNamed("Ada"));
        QString error;
        QVERIFY(!ContactStore(m_book->filePath("blocker/book")).executeSaveRequest(one, &error));
        // The error must name the folder that could not be made.
        QVERIFY(error.contains("blocker/book"));

        // The disk fills up in the middle of a request: a small card fits, a large one does not.
        // Nothing of the request stays, neither the card already written nor a partial one.
        SaveRequest two;
        two.addContact(contactNamed("Ada"));
        // 4000 characters make a card well over the 1024-byte file size limit set below, while the
        // first card fits under it.
        two.addContact(contactNamed(QString(4000, QLatin1Char('x'))));
        const QString folder = ContactStore::addressBookFolder();
        QVERIFY(QDir().mkpath(folder));
        // The current limits are kept so both the limit and SIGXFSZ handling can be put back
        // exactly.
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process;
        // ignoring it makes the write fail with an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // Only the soft limit is lowered, so the process can raise it back afterwards.
        small.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = ContactStore().executeSaveRequest(two, &error);
        // Limit and handler are restored before any QVERIFY, since a failing check returns from
        // the function and would leave them in place for later tests.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        // The card written before the failure must have been removed as well.
        QCOMPARE(entriesOf(folder), QStringList());

        // With room again the same request goes through.
        QVERIFY2(ContactStore().executeSaveRequest(two, &error), qPrintable(error));
        // The same request now leaves exactly two files.
        QCOMPARE(entriesOf(folder).size(), 2);
    }

    void savesRunOnWorkerThreads()
    {
        ContactsAccess::shared().setStatus(Status::Authorized);
        QMutex mutex;
        QStringList failures;
        int saves = 0;
        bool onMain = false;
        QThread *mainThread = QThread::currentThread();
        // Each completion captures its own copy of store by value, so no store object is shared
        // across threads.
        const ContactStore store;
        constexpr int kPeople = 16;
        for (int i = 0; i < kPeople; ++i) {
            // With access Authorized no prompt shows; each completion saves one numbered person on
            // whatever thread runs it.
            store.requestAccessForEntityType(ContactStore::EntityType::Contacts, [&, i, store](bool granted, const QString &) {
                if (!granted)
                    return;
                SaveRequest request;
                request.addContact(contactNamed(QString::asprintf("Person %d", i)));
                QString error;
                const bool ok = store.executeSaveRequest(request, &error);
                // The lock is taken only after the save, so saves may overlap while the shared
                // counters stay consistent.
                QMutexLocker lock(&mutex);
                onMain = onMain || QThread::currentThread() == mainThread;
                // Counted even on failure, so saves equal to kPeople shows every completion ran,
                // and failures lists what went wrong.
                ++saves;
                if (!ok)
                    failures << error;
            });
        }
        waitForWorkers();
        QCOMPARE(saves, kPeople);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY(!onMain);

        QSet<QString> names;
        for (const QString &file : entriesOf(store.folder())) {
            const ParsedCard card = readCard(readFile(QDir(store.folder()).filePath(file)));
            QVERIFY2(card.problem.isEmpty(), qPrintable(card.problem));
            names.insert(unescape(card.all("FN").value(0).value));
        }
        // Sixteen distinct names show each save got its own file and none was overwritten.
        QCOMPARE(names.size(), kPeople);
        QVERIFY(names.contains("Person 0") && names.contains(QString::asprintf("Person %d", kPeople - 1)));
    }

    void settingsDialogChangesAccess()
    {
        ContactsAccess::shared().setStatus(Status::Denied);
        SettingsDialog *dialog = openSettings();
        QVERIFY(dialog);
        // A second openSettings gives back the dialog already shown, not a new one.
        QCOMPARE(openSettings(), dialog);
        QVERIFY(Application::shared().window()->presentedViewControllers().contains(dialog));
        QCheckBox *contacts = dialog->contactsSwitch();
        QCOMPARE(contacts->text(), QString("Contacts"));
        QVERIFY(contacts->isEnabled());
        // Unchecked because Denied was set above.
        QVERIFY(!contacts->isChecked());

        // Each click flips the status between Authorized and Denied; the third click leaves it
        // Authorized for the request below.
        contacts->click();
        QCOMPARE(ContactsAccess::shared().status(), Status::Authorized);
        contacts->click();
        QCOMPARE(ContactsAccess::shared().status(), Status::Denied);
        contacts->click();

        // The Done button is found by its object name.
        auto *done = dialog->view()->findChild<QPushButton *>("doneButton");
        QVERIFY(done);
        done->click();
        QVERIFY(Application::shared().window()->presentedViewControllers().isEmpty());

        // Switched on in the settings: the next request is granted without a prompt.
        Answers answers;
        // Authorized from the settings, so the request is granted with no prompt.
        ContactsAccess::shared().requestAccess(answers.record());
        QVERIFY(AlertController::visibleAlerts().isEmpty());
        waitForWorkers();
        QCOMPARE(answers.granted, QList<bool>({true}));

        // A restriction cannot be lifted there.
        ContactsAccess::shared().setStatus(Status::Restricted);
        QCheckBox *restricted = openSettings()->contactsSwitch();
        // Under a restriction the switch shows off and cannot be used.
        QVERIFY(!restricted->isEnabled());
        QVERIFY(!restricted->isChecked());
    }

    void unansweredPromptRefusesAndAsksAgain()
    {
        Answers answers;
        ContactsAccess::shared().requestAccess(answers.record());
        // A prompt is up for the pending request.
        QVERIFY(ContactsAccess::shared().prompt());

        // The run ends with the prompt still up: the request is refused and nothing is kept.
        terminate();
        // Ending the run refuses the pending request; draining the workers lets its completion
        // run.
        waitForWorkers();
        QCOMPARE(answers.granted, QList<bool>({false}));
        // Nothing was stored, so the next run asks again.
        QCOMPARE(ContactsAccess::shared().status(), Status::NotDetermined);

        launch();
        ContactsAccess::shared().requestAccess(answers.record());
        // After relaunch the same question brings a new alert.
        QCOMPARE(AlertController::visibleAlerts().size(), 1);
        terminate();
        waitForWorkers();
        // The second unanswered prompt is refused the same way, adding a second false.
        QCOMPARE(answers.granted, QList<bool>({false, false}));
    }
};

// QTEST_MAIN sets up the application object that the settings dialog's widgets run under.
QTEST_MAIN(ContactStoreTest)
#include "tst_contactstore.moc"
