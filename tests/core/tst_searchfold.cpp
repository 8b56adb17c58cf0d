// The one name search of the lists: contains, ignoring case and accents.
#include "core/text/SearchFold.h"

#include <QTest>

class tst_SearchFold : public QObject
{
    Q_OBJECT
private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        QTest::newRow("plain") << "Anna" << "ann" << true;
        QTest::newRow("capitals") << "JOHANN" << "ann" << true;
        QTest::newRow("ring above") << QString::fromUtf8("Ånna") << "ann" << true;
        QTest::newRow("accented search") << "Reunion" << QString::fromUtf8("RÉUN") << true;
        QTest::newRow("cedilla") << QString::fromUtf8("Curaçao") << "curacao" << true;
        QTest::newRow("ligature") << QString::fromUtf8("ﬁona") << "fio" << true;
        QTest::newRow("enclosing mark") << QString::fromUtf8("A\u20DDnna") << "anna" << true;
        QTest::newRow("empty search") << "Anna" << "" << true;
        QTest::newRow("absent") << "Anna" << "bob" << false;
        // A vowel sign is a spacing mark: dropping it would make "ki" find "ka".
        QTest::newRow("vowel sign kept") << QString::fromUtf8("\u0915\u093F") << QString::fromUtf8("\u0915\u093E")
                                         << false;
        QTest::newRow("not longer than text") << "An" << "Ann" << false;
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(bool, found);
        QCOMPARE(SearchFold::matches(text, search), found);
    }

    // A list's keys are kept together, each folded once: a search finds a key by its own
    // characters only, never across the join of two neighbours.
    void keysOfAListAreSearchedOneByOne_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("accents and case") << "ANN" << QList<int>{0, 2};
        QTest::newRow("across the join of two keys") << "nno" << QList<int>{};
        QTest::newRow("whole last key") << "bo" << QList<int>{4};
        QTest::newRow("empty search") << "" << QList<int>{0, 1, 2, 3, 4};
    }
    void keysOfAListAreSearchedOneByOne()
    {
        QFETCH(QString, search);
        QFETCH(QList<int>, found);
        SearchFold::Keys keys;
        for (const char *name : {"Ann", "Nora", "\xC3\x85nna", "", "Bo"})
            keys.append(QString::fromUtf8(name));
        keys.squeeze();
        QCOMPARE(keys.size(), 5);
        QList<int> matched;
        for (int i = 0; i < keys.size(); ++i)
            if (keys.contains(i, SearchFold::folded(search)))
                matched.append(i);
        QCOMPARE(matched, found);
        QVERIFY(!keys.contains(5, QString()));
        keys.clear();
        QCOMPARE(keys.size(), 0);
    }
};

QTEST_APPLESS_MAIN(tst_SearchFold)
#include "tst_searchfold.moc"
