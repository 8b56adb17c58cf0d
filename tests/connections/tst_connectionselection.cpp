// The rules of a connection list's ticks and open delete buttons, kept by person (connection id).
#include "connections/ConnectionSelection.h"

#include <QTest>

// Qt Test runs each private slot as a test, and a slot ending in _data feeds one row per newRow
// call to the slot of the same name, so every row below starts from a new, empty
// ConnectionSelection.
class tst_ConnectionSelection : public QObject
{
    Q_OBJECT
private slots:
    // Each step: "tick:ID", "all:ID,ID,..." (Select All over the rows shown), "clear", or
    // "keep:ID,ID,..." (a fresh list with those people).
    void ticks_data()
    {
        // Each row's steps are applied in order to one selection, and ids is the expected tick
        // order afterwards, not a sorted set.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("in the order ticked") << QStringList{"tick:3", "tick:0", "tick:5"} << QStringList{"3", "0", "5"};
        // The tick order goes from 3, 0 to just 0: the second tick on 3 removes it, and 0 keeps
        // its place.
        QTest::newRow("a second tick unticks") << QStringList{"tick:3", "tick:0", "tick:3"} << QStringList{"0"};
        QTest::newRow("untick the last") << QStringList{"tick:3", "tick:3"} << QStringList{};
        // Select All replaces the earlier ticks instead of adding to them, so asha, ticked first,
        // is gone afterwards.
        QTest::newRow("select all is the rows shown, no one else")
            << QStringList{"tick:asha", "all:priya,prince"} << QStringList{"priya", "prince"};
        QTest::newRow("select all keeps the rows' order")
            << QStringList{"tick:b", "all:c,a,b"} << QStringList{"c", "a", "b"};
        QTest::newRow("select all takes a repeated id once") << QStringList{"all:a,b,a"} << QStringList{"a", "b"};
        QTest::newRow("select all over no rows") << QStringList{"tick:a", "all:"} << QStringList{};
        // After Select All gives a, b, c, one tick on b removes it and leaves a, c in their row
        // order.
        QTest::newRow("a tick after select all") << QStringList{"all:a,b,c", "tick:b"} << QStringList{"a", "c"};
        QTest::newRow("cleared") << QStringList{"tick:a", "tick:b", "clear"} << QStringList{};
        // keepOnly keeps the tick order a, b, c and filters it by the new set: b is dropped, and
        // z, though present, was never ticked, so the result is a, c.
        QTest::newRow("a fresh list drops who left, keeps the order")
            << QStringList{"tick:a", "tick:b", "tick:c", "keep:c,a,z"} << QStringList{"a", "c"};
    }
    void ticks()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, ids);
        ConnectionSelection selection;
        for (const QString &step : std::as_const(steps)) {
            // "clear" has no colon, so its argument comes out empty.
            const QString verb = step.section(':', 0, 0);
            const QString argument = step.section(':', 1);
            // QString::split on an empty string gives one empty item, so an empty argument is
            // mapped to an empty list; that is what makes "all:" mean no rows.
            const QStringList list = argument.isEmpty() ? QStringList() : argument.split(',');
            // An unknown verb fails the row, so a mistyped step cannot pass by doing nothing.
            if (verb == "tick")
                selection.toggle(argument);
            else if (verb == "all")
                selection.selectAll(list);
            else if (verb == "clear")
                selection.clear();
            else if (verb == "keep")
                selection.keepOnly(QSet<QString>(list.cbegin(), list.cend()));
            else
                QFAIL(qPrintable(step));
        }
        QCOMPARE(selection.ids(), ids);
        // The count has to agree with the ordered list.
        QCOMPARE(selection.count(), ids.size());
        for (const QString &id : std::as_const(ids))
            QVERIFY(selection.isSelected(id));
        // None of these ids may be ticked at the end of any row, including asha after Select All
        // and z after keepOnly.
        for (const QString gone : {"asha", "z", "x"})
            QVERIFY(!selection.isSelected(gone));
    }

    // A swipe opens a closed row and closes an open one; the same swipe again changes nothing.
    void openMarks()
    {
        ConnectionSelection selection;
        // setOpen returns true only when the mark changes: the first open of 7 is true and the
        // repeat is false.
        QVERIFY(selection.setOpen("7", true));
        QVERIFY(!selection.setOpen("7", true));
        QVERIFY(selection.isOpen("7"));
        // Closing 8, which was never open, is no change and returns false; opening it afterwards
        // is a change.
        QVERIFY(!selection.setOpen("8", false));
        QVERIFY(selection.setOpen("8", true));
        QVERIFY(selection.setOpen("7", false));
        QVERIFY(!selection.isOpen("7"));
        // Ticks and open marks are apart.
        selection.toggle("8");
        // clear drops only the ticks, so 8 stays open until closeAll.
        selection.clear();
        QVERIFY(selection.isOpen("8"));
        selection.closeAll();
        QVERIFY(!selection.isOpen("8"));
    }
};

QTEST_GUILESS_MAIN(tst_ConnectionSelection)
#include "tst_connectionselection.moc"
