// The merge of a nearby list into the people already listed: the indexed merge gives exactly
// what a scan of the list for each received person gives, duplicates and mixed id types included,
// and entries that are no one never become rows.
#include "home/NearbyMerge.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTest>

namespace {

QJsonObject person(const QJsonValue &id, const QString &name)
{
    return QJsonObject{{"id", id}, {"full_name", name}};
}

// The rule as a scan: a received person replaces every listed copy with its id, else is appended;
// an entry without an id is skipped.
QList<QJsonObject> scanMerge(QList<QJsonObject> listed, const QList<QJsonObject> &received)
{
    for (const QJsonObject &incoming : received) {
        const QJsonValue id = incoming.value("id");
        if (id.isUndefined() || id.isNull())
            continue;
        bool found = false;
        for (QJsonObject &entry : listed) {
            if (NearbyMerge::idOf(entry) == NearbyMerge::idOf(incoming)) {
                entry = incoming;
                found = true;
            }
        }
        if (!found)
            listed.append(incoming);
    }
    return listed;
}

QStringList names(const QList<QJsonObject> &people)
{
    QStringList result;
    for (const QJsonObject &entry : people)
        result << entry.value("full_name").toString();
    return result;
}

} // namespace

class NearbyMergeTest : public QObject
{
    Q_OBJECT

private slots:
    void mergesByIdAsText_data()
    {
        QTest::addColumn<QList<QJsonObject>>("listed");
        QTest::addColumn<QList<QJsonObject>>("received");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("a list with repeated ids keeps one entry per id")
            << QList<QJsonObject>{}
            << QList<QJsonObject>{person(1, "a"), person(2, "b"), person(1, "a2"), person("2", "b2"), person(3, "c")}
            << QStringList{"a2", "b2", "c"};
        QTest::newRow("a match replaces every copy in place")
            << QList<QJsonObject>{person(1, "a"), person(2, "b"), person(1, "a2")}
            << QList<QJsonObject>{person(1, "A")} << QStringList{"A", "b", "A"};
        QTest::newRow("new people are appended, nobody removed")
            << QList<QJsonObject>{person(1, "a"), person(2, "b")} << QList<QJsonObject>{person(3, "c")}
            << QStringList{"a", "b", "c"};
        QTest::newRow("number and text ids are the same person")
            << QList<QJsonObject>{person(7, "seven")} << QList<QJsonObject>{person("7", "Seven")}
            << QStringList{"Seven"};
        QTest::newRow("a new id twice in one list: the later copy wins")
            << QList<QJsonObject>{person(1, "a")} << QList<QJsonObject>{person(5, "e"), person(5, "E")}
            << QStringList{"a", "E"};
        QTest::newRow("ids are compared as their text")
            << QList<QJsonObject>{person(7, "7"), person("007", "007"), person(-3, "-3"), person(1, "1"),
                                  person(0, "0"), person(2.5, "2.5"), person("1e2", "1e2"),
                                  person(QJsonValue::Null, "null")}
            << QList<QJsonObject>{person("7", "seven"), person("-3", "minus three"), person(true, "true"),
                                  person("-0", "minus zero"), person("2.5", "two and a half"),
                                  person(100, "hundred"), person("<null>", "null text")}
            << QStringList{"seven", "007", "minus three", "true", "0", "two and a half", "1e2", "null text",
                           "minus zero", "hundred"};
        QTest::newRow("ids past 18 digits")
            << QList<QJsonObject>{person("1234567890123456789", "text"), person(QJsonValue(1e20), "number")}
            << QList<QJsonObject>{person(QJsonValue(qint64(1234567890123456789)), "as number"),
                                  person("100000000000000000000", "as text")}
            << QStringList{"as number", "number", "as text"};
        // What a null, a number, a text or a list in the received list turns into, and objects
        // without an id: none of them is a person.
        const QList<QJsonObject> junk{QJsonValue().toObject(), QJsonValue(5).toObject(),
                                      QJsonValue("someone").toObject(), QJsonValue(QJsonArray{1, 2}).toObject(),
                                      QJsonObject{{"full_name", "y"}}, person(QJsonValue::Null, "null id")};
        QTest::newRow("entries without an id are dropped") << QList<QJsonObject>{person(1, "a")} << junk
                                                           << QStringList{"a"};
        QTest::newRow("into an empty list, too") << QList<QJsonObject>{} << junk + QList<QJsonObject>{person(2, "b")}
                                                 << QStringList{"b"};
    }

    void mergesByIdAsText()
    {
        QFETCH(QList<QJsonObject>, listed);
        QFETCH(QList<QJsonObject>, received);
        QFETCH(QStringList, expected);
        QList<QJsonObject> merged = listed;
        NearbyMerge::merge(merged, received);
        QCOMPARE(names(merged), expected);
        QCOMPARE(merged, scanMerge(listed, received));
    }

    // Thousands of copies of one id, as a broken or hostile backend may send: one row, holding
    // the last copy, and each merge stays linear (the benchmark measures it).
    void manyCopiesOfOneIdAreOneRow()
    {
        QList<QJsonObject> copies;
        for (int i = 0; i < 20000; ++i)
            copies << person(42, QStringLiteral("copy %1").arg(i));
        QList<QJsonObject> merged;
        NearbyMerge::merge(merged, copies);
        QCOMPARE(names(merged), QStringList{"copy 19999"});
        copies.last() = person(42, "newest");
        NearbyMerge::merge(merged, copies);
        QCOMPARE(names(merged), QStringList{"newest"});
    }

    // Many random lists with repeated ids: the same result as the scan, entry for entry.
    void agreesWithTheScanOnRandomLists()
    {
        QRandomGenerator random(20240611);
        for (int round = 0; round < 200; ++round) {
            const auto randomList = [&](int size) {
                QList<QJsonObject> list;
                for (int i = 0; i < size; ++i) {
                    // Ids of every kind, several of them with the same text.
                    const int id = random.bounded(12);
                    const QJsonValue kinds[] = {QJsonValue(id), QJsonValue(QString::number(id)),
                                                QJsonValue(QStringLiteral("0%1").arg(id)), QJsonValue(id > 5),
                                                QJsonValue(id - 6), QJsonValue(id / 2.0)};
                    const QJsonValue idValue = kinds[random.bounded(int(std::size(kinds)))];
                    list << person(idValue, QStringLiteral("p%1-%2").arg(round).arg(i));
                }
                return list;
            };
            const QList<QJsonObject> listed = randomList(random.bounded(8));
            const QList<QJsonObject> received = randomList(random.bounded(8));
            QList<QJsonObject> merged = listed;
            NearbyMerge::merge(merged, received);
            QCOMPARE(merged, scanMerge(listed, received));
        }
    }

    // Long lists of scattered whole-number ids, many of them landing on the same place of the index.
    void agreesWithTheScanOnLongLists()
    {
        QRandomGenerator random(77);
        const auto randomList = [&](int size) {
            QList<QJsonObject> list;
            for (int i = 0; i < size; ++i) {
                const qint64 id = qint64(random.bounded(300)) * (qint64(1) << 32) - 5000; // same low bits
                list << person(QJsonValue(id), QStringLiteral("p%1").arg(i));
            }
            return list;
        };
        const QList<QJsonObject> listed = randomList(400);
        const QList<QJsonObject> received = randomList(400);
        QList<QJsonObject> merged = listed;
        NearbyMerge::merge(merged, received);
        QCOMPARE(merged, scanMerge(listed, received));
    }
};

QTEST_GUILESS_MAIN(NearbyMergeTest)
#include "tst_nearbymerge.moc"
