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
};

QTEST_APPLESS_MAIN(tst_SearchFold)
#include "tst_searchfold.moc"
