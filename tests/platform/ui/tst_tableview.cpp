// The table view with thousands of rows: only rows on screen get cells, cells are reused as rows
// scroll, rows sit where their heights put them, taps and row buttons report the row shown now,
// and reloads follow the data. Also the small collection grid.
#include "platform/ui/ButtonTargets.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>

using namespace platform;

namespace {

// A row as the screens make them: a title and a button that acts on its row.
class RowCell : public TableViewCell
{
public:
    static inline int created = 0;
    static inline int reused = 0;

    RowCell() : TableViewCell(QStringLiteral("RowCell"))
    {
        ++created;
        title = new QLabel(this);
        title->setGeometry(0, 0, 200, 20);
        button = new QPushButton(QStringLiteral("+"), this);
        button->setGeometry(300, 0, 40, 20);
    }
    void prepareForReuse() override { ++reused; }

    QLabel *title;
    QPushButton *button;
};

struct ButtonTap
{
    int tag;
    IndexPath cellIndexPath;
    IndexPath tableIndexPath;
};

// Data source and delegate over a list of row texts in sections, with optional per-row heights.
class Rows : public QObject, public TableViewDataSource, public TableViewDelegate
{
public:
    QList<QStringList> sections{{}};
    std::function<double(const IndexPath &)> height;
    QList<IndexPath> selected;
    QList<ButtonTap> buttonTaps;
    int cellRequests = 0;

    static QStringList numbered(int count)
    {
        QStringList rows;
        for (int i = 0; i < count; ++i)
            rows.append(QStringLiteral("row %1").arg(i));
        return rows;
    }

    int numberOfSectionsInTableView(TableView *) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView *, int section) override { return int(sections.at(section).size()); }

    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override
    {
        ++cellRequests;
        auto *cell = static_cast<RowCell *>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("RowCell")));
        cell->title->setText(sections.at(indexPath.section).at(indexPath.row));
        // As the screens do on every fill: the row number as tag, this object as target.
        setTag(cell->button, indexPath.row);
        addTarget(cell->button, this, [this, tableView](QAbstractButton *sender) {
            TableViewCell *owner = TableViewCell::cellContaining(sender);
            buttonTaps.append({tagOf(sender), owner->indexPath(), tableView->indexPathForCell(owner)});
        });
        return cell;
    }

    double heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override
    {
        return height ? height(indexPath) : TableViewDelegate::heightForRowAtIndexPath(tableView, indexPath);
    }

    void didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath) override { selected.append(indexPath); }
};

QString titleOf(TableViewCell *cell)
{
    return static_cast<RowCell *>(cell)->title->text();
}

// Every cell on screen shows its own row, at that row's place, and the cells tile the viewport.
void verifyVisibleCells(TableView *table, const Rows &rows)
{
    const QList<TableViewCell *> cells = table->visibleCells();
    QVERIFY(!cells.isEmpty());
    for (int i = 0; i < cells.size(); ++i) {
        TableViewCell *cell = cells.at(i);
        const IndexPath indexPath = table->indexPathForCell(cell);
        QVERIFY(indexPath.isValid());
        QCOMPARE(titleOf(cell), rows.sections.at(indexPath.section).at(indexPath.row));
        QVERIFY(cell->isVisible());
        QCOMPARE(cell->geometry(), table->rectForRowAtIndexPath(indexPath).translated(0, -table->contentOffset()));
        if (i > 0)
            QCOMPARE(cell->geometry().top(), cells.at(i - 1)->geometry().bottom() + 1);
    }
    QVERIFY(cells.first()->geometry().top() <= 0);
    QVERIFY(cells.last()->geometry().bottom() >= table->viewport()->height() - 1
            || table->indexPathForCell(cells.last()).row == rows.sections.last().size() - 1);
}

} // namespace

class TableViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    TableView *m_table = nullptr;
    std::unique_ptr<Rows> m_rows;

    void makeTable(const QList<QStringList> &sections, double rowHeight = 50)
    {
        m_window.reset();
        m_rows = std::make_unique<Rows>();
        m_rows->sections = sections;
        m_window = std::make_unique<QWidget>();
        m_window->resize(375, 500);
        m_table = new TableView(m_window.get());
        m_table->setGeometry(0, 0, 375, 500);
        m_table->setRowHeight(rowHeight);
        m_table->registerNib(QStringLiteral("RowCell"), [] { return new RowCell; });
        m_table->setDataSource(m_rows.get());
        m_table->setDelegate(m_rows.get());
        m_window->show();
        m_table->reloadData();
    }

private slots:
    void init() { RowCell::created = RowCell::reused = 0; }
    void cleanup()
    {
        m_window.reset();
        m_rows.reset();
    }

    void buildsOnlyVisibleRowsAndReusesCellsWhileScrolling()
    {
        makeTable({Rows::numbered(10000)});
        const int onScreen = m_table->viewport()->height() / 50;
        m_rows->cellRequests = 0;
        m_table->reloadData();
        QCOMPARE(m_table->visibleCells().size(), onScreen);
        QCOMPARE(m_rows->cellRequests, onScreen);
        QVERIFY(!m_table->cellForRowAtIndexPath(IndexPath::forRow(5000)));
        QCOMPARE(m_table->contentHeight(), 500000);

        // Scroll through the whole list in small steps: a few new cells at most, the rest reused.
        for (int y = 0; y <= m_table->verticalScrollBar()->maximum(); y += 37)
            m_table->setContentOffset(y);
        QVERIFY2(RowCell::created <= onScreen + 2, qPrintable(QString::number(RowCell::created)));
        QVERIFY(RowCell::reused > 9000);
        verifyVisibleCells(m_table, *m_rows);
        QVERIFY(m_table->cellForRowAtIndexPath(IndexPath::forRow(9999)));
        QVERIFY(!m_table->cellForRowAtIndexPath(IndexPath::forRow(0)));

        // A far jump lands on the right rows at once.
        m_table->setContentOffset(4321 * 50 + 20);
        QCOMPARE(m_table->indexPathsForVisibleRows().first(), IndexPath::forRow(4321));
        verifyVisibleCells(m_table, *m_rows);
    }

    // A screen is filled before it is shown: its table has its size but has not laid out its
    // viewport yet, and must still give every row of that size a cell, and change with it.
    void aTableNotShownYetFillsItsOwnSize()
    {
        QWidget window;
        window.resize(375, 500);
        Rows rows;
        rows.sections = {Rows::numbered(100)};
        auto *table = new TableView(&window);
        table->setGeometry(0, 0, 375, 500);
        table->setRowHeight(50);
        table->registerNib(QStringLiteral("RowCell"), [] { return new RowCell; });
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->reloadData();
        QCOMPARE(table->indexPathsForVisibleRows().size(), 10);
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath::forRow(3)), QRect(0, 150, 375, 50));
        table->resize(375, 250);
        table->reloadData();
        QCOMPARE(table->indexPathsForVisibleRows().size(), 5);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(table->indexPathsForVisibleRows().size(), 5);
    }

    // A graphics effect (a shadow) draws its widget with updates off for the moment. Rows built in
    // that moment must paint once it is over; a row's part switched off on purpose stays off.
    void rowsBuiltWhileTheTableIsDrawnStillPaint()
    {
        makeTable({Rows::numbered(2)});
        auto *keptOff = static_cast<RowCell *>(m_table->visibleCells().first());
        keptOff->button->setUpdatesEnabled(false);
        m_table->viewport()->setAttribute(Qt::WA_UpdatesDisabled);
        m_rows->sections = {Rows::numbered(30)};
        m_table->reloadData();
        m_table->viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
        QVERIFY(RowCell::created > 2);
        for (TableViewCell *cell : m_table->visibleCells()) {
            auto *row = static_cast<RowCell *>(cell);
            QVERIFY(row->updatesEnabled());
            QVERIFY(row->title->updatesEnabled());
            QCOMPARE(row->button->updatesEnabled(), row != keptOff);
        }
    }

    void placesRowsOfVaryingHeights()
    {
        makeTable({Rows::numbered(10000)});
        // Fractional heights: positions are rounded sums, so no gaps and no overlaps.
        const auto height = [](const IndexPath &indexPath) { return 30.5 + (indexPath.row % 5) * 7.25 + (indexPath.row % 3) * 11; };
        m_rows->height = height;
        m_table->reloadData();

        double sum = 0;
        for (int row = 0; row < 10000; ++row)
            sum += height(IndexPath::forRow(row));
        QCOMPARE(m_table->contentHeight(), qRound(sum));

        double top = 0;
        for (int row = 0; row < 7000; ++row)
            top += height(IndexPath::forRow(row));
        QCOMPARE(m_table->rectForRowAtIndexPath(IndexPath::forRow(7000)).top(), qRound(top));
        QCOMPARE(m_table->indexPathForRowAtPoint(QPointF(10, top + 1)), IndexPath::forRow(7000));
        QCOMPARE(m_table->indexPathForRowAtPoint(QPointF(10, top - 1)), IndexPath::forRow(6999));

        m_table->setContentOffset(qRound(top));
        QCOMPARE(m_table->visibleCells().first()->y(), 0);
        QCOMPARE(m_table->indexPathsForVisibleRows().first(), IndexPath::forRow(7000));
        verifyVisibleCells(m_table, *m_rows);

        m_table->setContentOffset(m_table->verticalScrollBar()->maximum());
        QCOMPARE(m_table->indexPathsForVisibleRows().last(), IndexPath::forRow(9999));
        QCOMPARE(m_table->visibleCells().last()->geometry().bottom(), m_table->viewport()->height() - 1);
        verifyVisibleCells(m_table, *m_rows);
    }

    void tapGoesToDelegateWithTheRowsIndexPath()
    {
        // An empty section in the middle: index paths must skip it.
        makeTable({Rows::numbered(3), {}, Rows::numbered(4000)});
        QVERIFY(tapRowAtIndexPath(m_table, IndexPath::forRow(2500, 2)));
        QVERIFY(tapRowAtIndexPath(m_table, IndexPath::forRow(1, 0)));
        QCOMPARE(m_rows->selected, (QList<IndexPath>{IndexPath::forRow(2500, 2), IndexPath::forRow(1, 0)}));
        QVERIFY(!tapRowAtIndexPath(m_table, IndexPath::forRow(0, 1)));

        // A person's click on the row's title selects it; on its button, only the button acts.
        m_rows->selected.clear();
        RowCell *cell = static_cast<RowCell *>(m_table->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
        QTest::mouseClick(cell->title, Qt::LeftButton);
        QTest::mouseClick(cell->button, Qt::LeftButton);
        QCOMPARE(m_rows->selected, QList<IndexPath>{IndexPath::forRow(2, 0)});
        QCOMPARE(m_rows->buttonTaps.size(), 1);

        // A drag is no tap, and neither is a click below the last row.
        m_rows->selected.clear();
        QTest::mousePress(cell->title, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(cell->title, QPoint(5, 40));
        QTest::mouseRelease(cell->title, Qt::LeftButton, {}, QPoint(5, 40));
        QVERIFY(m_rows->selected.isEmpty());
        makeTable({Rows::numbered(2)});
        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, QPoint(10, 400));
        QVERIFY(m_rows->selected.isEmpty());
    }

    void rowButtonOfAReusedCellReportsItsCurrentRow()
    {
        makeTable({Rows::numbered(1000)});
        RowCell *cell = static_cast<RowCell *>(m_table->cellForRowAtIndexPath(IndexPath::forRow(0)));
        // Scroll until that very cell shows another row, far down, after many refills.
        for (int y = 0; y <= 600 * 50; y += 25)
            m_table->setContentOffset(y);
        // Half a row further: every cell made so far is on screen.
        m_table->setContentOffset(600 * 50 + 25);
        const IndexPath now = m_table->indexPathForCell(cell);
        QVERIFY(now.isValid());
        QVERIFY(now.row > 500);

        QTest::mouseClick(cell->button, Qt::LeftButton);
        QCOMPARE(m_rows->buttonTaps.size(), 1); // the target was added on every fill: one call
        QCOMPARE(m_rows->buttonTaps.first().tag, now.row);
        QCOMPARE(m_rows->buttonTaps.first().cellIndexPath, now);
        QCOMPARE(m_rows->buttonTaps.first().tableIndexPath, now);

        // Many reloads of the same rows still give one call per tap.
        for (int i = 0; i < 50; ++i)
            m_table->reloadData();
        QTest::mouseClick(cell->button, Qt::LeftButton);
        QCOMPARE(m_rows->buttonTaps.size(), 2);
    }

    void reloadFollowsTheData()
    {
        makeTable({Rows::numbered(100)});
        m_table->setContentOffset(m_table->verticalScrollBar()->maximum());

        // Fewer rows than fit: the offset comes back to the top and only the new rows show.
        m_rows->sections = {{QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")}};
        m_table->reloadData();
        QCOMPARE(m_table->contentOffset(), 0);
        QCOMPARE(m_table->indexPathsForVisibleRows(),
                 (QList<IndexPath>{IndexPath::forRow(0), IndexPath::forRow(1), IndexPath::forRow(2)}));
        verifyVisibleCells(m_table, *m_rows);
        QCOMPARE(m_table->numberOfRowsInSection(0), 3);

        // Nothing at all, then back to many.
        m_rows->sections = {{}};
        m_table->reloadData();
        QVERIFY(m_table->visibleCells().isEmpty());
        m_rows->sections = {Rows::numbered(10000)};
        m_table->reloadData();
        verifyVisibleCells(m_table, *m_rows);

        // One row grows: the rows below it move down, the cell shows the new text.
        m_rows->sections[0][1] = QStringLiteral("changed");
        m_rows->height = [](const IndexPath &indexPath) { return indexPath.row == 1 ? 120.0 : 50.0; };
        m_table->reloadRowsAtIndexPaths({IndexPath::forRow(1)});
        QCOMPARE(titleOf(m_table->cellForRowAtIndexPath(IndexPath::forRow(1))), QStringLiteral("changed"));
        QCOMPARE(m_table->rectForRowAtIndexPath(IndexPath::forRow(2)).top(), 170);
        QCOMPARE(m_table->contentHeight(), 10000 * 50 + 70);
        verifyVisibleCells(m_table, *m_rows);
    }

    void scrollingCanBeTurnedOff()
    {
        makeTable({Rows::numbered(100)});
        const auto wheel = [this] {
            QWheelEvent event(QPointF(100, 100), m_table->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(m_table->viewport(), &event);
            return event.isAccepted();
        };
        QVERIFY(wheel());
        const int scrolled = m_table->contentOffset();
        QVERIFY(scrolled > 0);

        // Off: the wheel is left to the view around the table (a form that scrolls as a whole).
        m_table->setScrollEnabled(false);
        QVERIFY(!wheel());
        QCOMPARE(m_table->contentOffset(), scrolled);
    }

    void scrollsARowIntoView_data()
    {
        QTest::addColumn<int>("startOffset");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expectedOffset");
        const int none = int(TableView::ScrollPosition::None);
        QTest::newRow("below, none: bottom edge") << 0 << none << 100 * 50 + 50 - 500;
        QTest::newRow("above, none: top edge") << 200 * 50 << none << 100 * 50;
        QTest::newRow("in view, none: stays") << 100 * 50 - 100 << none << 100 * 50 - 100;
        QTest::newRow("top") << 0 << int(TableView::ScrollPosition::Top) << 100 * 50;
        QTest::newRow("middle") << 0 << int(TableView::ScrollPosition::Middle) << 100 * 50 + 25 - 250;
        QTest::newRow("bottom") << 0 << int(TableView::ScrollPosition::Bottom) << 100 * 50 + 50 - 500;
    }

    void scrollsARowIntoView()
    {
        QFETCH(int, startOffset);
        QFETCH(int, position);
        QFETCH(int, expectedOffset);
        makeTable({Rows::numbered(1000)});
        m_table->setContentOffset(startOffset);
        m_table->scrollToRowAtIndexPath(IndexPath::forRow(100), TableView::ScrollPosition(position));
        QCOMPARE(m_table->contentOffset(), expectedOffset);
        QVERIFY(m_table->cellForRowAtIndexPath(IndexPath::forRow(100)));
    }

    void collectionLaysOutItemsInLinesAndReusesCells()
    {
        // The gender grid: ten pills, a third of the width less 5 each, no spacing.
        struct Pill : CollectionViewCell
        {
            Pill() : CollectionViewCell(QStringLiteral("GenderListCell")) { button = new QPushButton(this); }
            QPushButton *button;
        };
        struct Grid : QObject, CollectionViewDataSource, CollectionViewDelegateFlowLayout
        {
            int items = 10;
            int taps = 0;
            int numberOfItemsInSection(CollectionView *, int) override { return items; }
            CollectionViewCell *cellForItemAtIndexPath(CollectionView *view, const IndexPath &indexPath) override
            {
                auto *pill = static_cast<Pill *>(view->dequeueReusableCellWithReuseIdentifier(QStringLiteral("GenderListCell"), indexPath));
                pill->button->setText(QString::number(indexPath.item() + 1));
                addTarget(pill->button, this, [this](QAbstractButton *) { ++taps; });
                return pill;
            }
            QSizeF sizeForItemAtIndexPath(CollectionView *view, const IndexPath &) override { return QSizeF(view->width() / 3.0 - 5, 50); }
            double minimumInteritemSpacingForSectionAtIndex(CollectionView *, int) override { return 0; }
            double minimumLineSpacingForSectionAtIndex(CollectionView *, int) override { return 0; }
        } grid;

        int made = 0;
        CollectionView view;
        view.resize(300, 400);
        view.registerNib(QStringLiteral("GenderListCell"), [&made] { ++made; return new Pill; });
        view.setDataSource(&grid);
        view.setDelegate(&grid);
        view.reloadData();

        QCOMPARE(view.visibleCells().size(), 10);
        QCOMPARE(view.cellForItemAtIndexPath(IndexPath::forItem(4))->geometry(), QRect(95, 50, 95, 50));
        QCOMPARE(view.cellForItemAtIndexPath(IndexPath::forItem(9))->geometry(), QRect(0, 150, 95, 50));
        QCOMPARE(view.contentSize(), QSize(285, 200));

        for (int i = 0; i < 20; ++i)
            view.reloadData();
        QCOMPARE(made, 10);
        view.show();
        QTest::mouseClick(static_cast<Pill *>(view.cellForItemAtIndexPath(IndexPath::forItem(3)))->button, Qt::LeftButton);
        QCOMPARE(grid.taps, 1);

        // Fewer items: the spare cells are hidden, not shown at their old places.
        grid.items = 4;
        view.reloadData();
        QCOMPARE(view.visibleCells().size(), 4);
        int shown = 0;
        for (auto *pill : view.findChildren<Pill *>())
            shown += pill->isVisible() ? 1 : 0;
        QCOMPARE(shown, 4);
        QCOMPARE(view.contentSize().height(), 100);
    }
};

QTEST_MAIN(TableViewTest)
#include "tst_tableview.moc"
