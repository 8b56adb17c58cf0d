// Swipe, long-press and tap recognizers driven by the mouse as a person would: drags and presses
// that start on the view or on its subviews, one action per gesture whatever the number of times
// a row added its target, and the controls and rows under a gesture left alone.
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace platform;

namespace {

using Direction = SwipeGestureRecognizer::Direction;
using Directions = SwipeGestureRecognizer::Directions;

void drag(QWidget *widget, QPoint from, QPoint delta, int steps = 4)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(widget, from + delta * step / steps);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, from + delta);
}

// A row's panel as the connection lists have it: a title, and a button over its right end.
struct Panel
{
    Panel()
    {
        window.resize(375, 300);
        back = new QWidget(&window);
        back->setGeometry(10, 10, 355, 100);
        title = new QLabel(QStringLiteral("Ada"), back);
        title->setGeometry(10, 10, 200, 30);
        button = new QPushButton(QStringLiteral("Delete"), back);
        button->setGeometry(250, 10, 100, 80);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
    }
    QWidget window;
    QWidget *back;
    QLabel *title;
    QPushButton *button;
    int clicks = 0;
};

// Rows whose panels carry swipe recognizers that get their targets on every fill, in a table with
// a long press, as the connection list builds them.
class SwipeRows : public QObject, public TableViewDataSource, public TableViewDelegate
{
public:
    struct Cell : TableViewCell
    {
        Cell() : TableViewCell(QStringLiteral("Cell"))
        {
            back = new QWidget(this);
            back->setGeometry(10, 5, 300, 90);
            swipeLeft = new SwipeGestureRecognizer;
            swipeLeft->setDirection(Direction::Left);
            addGestureRecognizer(back, swipeLeft);
        }
        QWidget *back;
        SwipeGestureRecognizer *swipeLeft;
    };

    QList<int> swipedRows;
    QList<IndexPath> selected;
    int numberOfRowsInSection(TableView *, int) override { return 500; }
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override
    {
        auto *cell = static_cast<Cell *>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Cell")));
        setTag(cell->back, indexPath.row);
        cell->swipeLeft->addTarget(this, [this](GestureRecognizer *recognizer) { swipedRows.append(tagOf(recognizer->view())); });
        return cell;
    }
    void didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath) override { selected.append(indexPath); }
};

} // namespace

class GesturesTest : public QObject
{
    Q_OBJECT

private slots:
    void swipeDirections_data()
    {
        QTest::addColumn<int>("directions");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<bool>("recognized");
        QTest::newRow("left drag, left swipe") << int(Direction::Left) << QPoint(-60, 4) << true;
        QTest::newRow("right drag, left swipe") << int(Direction::Left) << QPoint(60, 0) << false;
        QTest::newRow("right drag, right swipe") << int(Direction::Right) << QPoint(80, -10) << true;
        QTest::newRow("too short") << int(Direction::Left) << QPoint(-20, 0) << false;
        QTest::newRow("diagonal") << int(Direction::Left) << QPoint(-60, -50) << false;
        QTest::newRow("either way") << int(Direction::Left | Direction::Right) << QPoint(50, 0) << true;
        QTest::newRow("up") << int(Direction::Up) << QPoint(0, -50) << true;
        QTest::newRow("down drag, up swipe") << int(Direction::Up) << QPoint(0, 50) << false;
    }

    void swipeDirections()
    {
        QFETCH(int, directions);
        QFETCH(QPoint, delta);
        QFETCH(bool, recognized);
        Panel panel;
        QObject target;
        int calls = 0;
        auto *swipe = new SwipeGestureRecognizer;
        swipe->setDirection(Directions::fromInt(directions));
        addGestureRecognizer(panel.back, swipe);
        swipe->addTarget(&target, [&](GestureRecognizer *recognizer) {
            ++calls;
            QCOMPARE(recognizer->state(), GestureRecognizer::Recognized);
            QCOMPARE(recognizer->view(), panel.back);
        });

        // Started on the title (a subview), as a person's finger would be.
        drag(panel.title, QPoint(100, 15), delta);
        QCOMPARE(calls, recognized ? 1 : 0);
    }

    void swipeFiresOncePerTargetAndLeavesControlsAlone()
    {
        Panel panel;
        auto *swipe = new SwipeGestureRecognizer;
        swipe->setDirection(Direction::Left);
        addGestureRecognizer(panel.back, swipe);
        QObject first;
        QObject second;
        int firstCalls = 0;
        int secondCalls = 0;
        for (int fill = 0; fill < 20; ++fill)
            swipe->addTarget(&first, [&](GestureRecognizer *) { ++firstCalls; });
        swipe->addTarget(&second, [&](GestureRecognizer *) { ++secondCalls; });

        // Started on the button, back over it at release: the swipe, not a click.
        QTest::mousePress(panel.button, Qt::LeftButton, {}, QPoint(50, 40));
        QTest::mouseMove(panel.button, QPoint(10, 40));
        QTest::mouseMove(panel.button, QPoint(-20, 40));
        QTest::mouseMove(panel.button, QPoint(50, 40));
        QTest::mouseRelease(panel.button, Qt::LeftButton, {}, QPoint(50, 40));
        QCOMPARE(firstCalls, 1);
        QCOMPARE(secondCalls, 1);
        QCOMPARE(panel.clicks, 0);
        QVERIFY(!panel.button->isDown());

        // A plain click still clicks; a target that is gone gets nothing.
        QTest::mouseClick(panel.button, Qt::LeftButton);
        QCOMPARE(panel.clicks, 1);
        swipe->removeTarget(&second);
        drag(panel.title, QPoint(150, 15), QPoint(-60, 0));
        QCOMPARE(firstCalls, 2);
        QCOMPARE(secondCalls, 1);
    }

    void longPressBeginsAfterItsDurationAndEnds()
    {
        Panel panel;
        auto *press = new LongPressGestureRecognizer;
        press->setMinimumPressDuration(0.15);
        addGestureRecognizer(panel.back, press);
        QList<GestureRecognizer::State> states;
        QObject target;
        press->addTarget(&target, [&](GestureRecognizer *recognizer) { states.append(recognizer->state()); });

        // Let go too soon, or moved away: nothing.
        QTest::mousePress(panel.title, Qt::LeftButton, {}, QPoint(20, 15));
        QTest::mouseRelease(panel.title, Qt::LeftButton, {}, QPoint(20, 15));
        QTest::mousePress(panel.title, Qt::LeftButton, {}, QPoint(20, 15));
        QTest::mouseMove(panel.title, QPoint(60, 15));
        QTest::qWait(300);
        QTest::mouseRelease(panel.title, Qt::LeftButton, {}, QPoint(60, 15));
        QVERIFY(states.isEmpty());

        // Held on the button: begins once the time is up, ends at release, and the button is not
        // clicked.
        QTest::mousePress(panel.button, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_COMPARE(states.size(), 1);
        QCOMPARE(states.first(), GestureRecognizer::State::Began);
        QTest::mouseMove(panel.button, QPoint(24, 20));
        QTest::mouseRelease(panel.button, Qt::LeftButton, {}, QPoint(24, 20));
        QCOMPARE(states, (QList<GestureRecognizer::State>{GestureRecognizer::State::Began, GestureRecognizer::State::Changed,
                                                          GestureRecognizer::State::Ended}));
        QCOMPARE(panel.clicks, 0);
    }

    void rowGesturesInATable()
    {
        QWidget window;
        window.resize(375, 500);
        SwipeRows rows;
        auto *table = new TableView(&window);
        table->setGeometry(window.rect());
        table->setRowHeight(100);
        table->registerNib(QStringLiteral("Cell"), [] { return new SwipeRows::Cell; });
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        auto *press = new LongPressGestureRecognizer;
        press->setMinimumPressDuration(0.15);
        addGestureRecognizer(table, press);
        int longPresses = 0;
        press->addTarget(&rows, [&](GestureRecognizer *) { ++longPresses; });
        window.show();
        table->reloadData();

        // Far down, after many refills, a swipe reports the row that the panel shows now, once,
        // and does not select the row.
        for (int y = 0; y <= 300 * 100; y += 60)
            table->setContentOffset(y);
        auto *cell = static_cast<SwipeRows::Cell *>(table->cellForRowAtIndexPath(IndexPath::forRow(301)));
        QVERIFY(cell);
        drag(cell->back, QPoint(200, 40), QPoint(-80, 0));
        QCOMPARE(rows.swipedRows, QList<int>{301});
        QVERIFY(rows.selected.isEmpty());
        QCOMPARE(longPresses, 0);

        // A long press on a row turns into the table's long press and is no tap on the row.
        QTest::mousePress(cell->back, Qt::LeftButton, {}, QPoint(100, 40));
        QTRY_COMPARE(longPresses, 1);
        // Dragging on after it has begun is no swipe.
        QTest::mouseMove(cell->back, QPoint(60, 40));
        QTest::mouseMove(cell->back, QPoint(10, 40));
        QTest::mouseRelease(cell->back, Qt::LeftButton, {}, QPoint(10, 40));
        QCOMPARE(rows.swipedRows, QList<int>{301});
        QVERIFY(rows.selected.isEmpty());

        // A plain tap still selects the row.
        QTest::mouseClick(cell->back, Qt::LeftButton, {}, QPoint(100, 40));
        QCOMPARE(rows.selected, QList<IndexPath>{IndexPath::forRow(301)});
    }

    void doubleTap()
    {
        Panel panel;
        auto *tap = new TapGestureRecognizer;
        tap->setNumberOfTapsRequired(2);
        addGestureRecognizer(panel.back, tap);
        QList<QPointF> locations;
        QObject target;
        tap->addTarget(&target, [&](GestureRecognizer *recognizer) { locations.append(recognizer->locationInView(recognizer->view())); });

        QTest::mouseClick(panel.title, Qt::LeftButton, {}, QPoint(30, 10));
        QVERIFY(locations.isEmpty());
        QTest::mouseClick(panel.title, Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(locations, QList<QPointF>{QPointF(40, 20)});

        // Two single taps far apart in place are no double tap.
        QTest::mouseClick(panel.title, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(panel.back, Qt::LeftButton, {}, QPoint(200, 90));
        QCOMPARE(locations.size(), 1);
    }
};

QTEST_MAIN(GesturesTest)
#include "tst_gestures.moc"
