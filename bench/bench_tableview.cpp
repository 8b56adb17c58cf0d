// Scrolling and reloading a table of 10,000 rows with cells like the app's connection rows:
// the time of one scroll step (a small step, a whole page, and a small step that is also painted)
// and of a reload, with one fixed height and with a height per row.
#include "platform/ui/ButtonTargets.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include "WidgetBenchRun.h"
#include <memory>

using namespace platform;

namespace {

// Every section the data source is asked about reports this many rows, so the table holds 10,000
// rows in each section it asks for.
constexpr int kRows = 10000;

// The cell builds its whole subtree once, with fixed geometry, so a reused cell only has its texts
// and button reset. Its labels are set to plain text so each setText skips the check for rich
// text.
class ContactCell : public TableViewCell
{
public:
    ContactCell() : TableViewCell(QStringLiteral("HomeContactsCell"))
    {
        back = new QWidget(this);
        back->setGeometry(10, 5, 355, 90);
        icon = new QLabel(back);
        icon->setGeometry(10, 10, 70, 70);
        title = new QLabel(back);
        title->setGeometry(90, 10, 200, 22);
        subtitle = new QLabel(back);
        subtitle->setGeometry(90, 34, 200, 20);
        date = new QLabel(back);
        date->setGeometry(90, 58, 100, 20);
        for (QLabel *label : {title, subtitle, date})
            label->setTextFormat(Qt::PlainText);
        add = new QPushButton(back);
        add->setGeometry(300, 30, 40, 30);
    }
    QWidget *back;
    QLabel *icon;
    QLabel *title;
    QLabel *subtitle;
    QLabel *date;
    QPushButton *add;
};

class Contacts : public QObject, public TableViewDataSource, public TableViewDelegate
{
public:
    bool varyingHeights = false;
    int numberOfRowsInSection(TableView *, int) override { return kRows; }
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override
    {
        // The static_cast holds only because Fixture registers a factory that makes a ContactCell
        // for this identifier.
        auto *cell = static_cast<ContactCell *>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("HomeContactsCell")));
        cell->title->setText(QStringLiteral("Person %1").arg(indexPath.row));
        cell->subtitle->setText(QStringLiteral("Designation"));
        cell->date->setText(QStringLiteral("01-02-24"));
        // Each fill tags the button with its row and wires a handler that does nothing, so the
        // cost of binding the button is counted in every fill.
        setTag(cell->add, indexPath.row);
        addTarget(cell->add, this, [](QAbstractButton *) {});
        return cell;
    }
    double heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override
    {
        // Heights per row cycle every seven rows, from 60 to 123. For example, row 3 gives 60 + 3
        // × 10.5 = 91.5. With a fixed height, every row takes the table's row height, which
        // Fixture sets to 100.
        return varyingHeights ? 60.0 + (indexPath.row % 7) * 10.5 : tableView->rowHeight();
    }
};

struct Fixture
{
    explicit Fixture(bool varyingHeights)
    {
        contacts.varyingHeights = varyingHeights;
        window.resize(375, 667);
        table = new TableView(&window);
        table->setGeometry(window.rect());
        table->setRowHeight(100);
        table->registerNib(QStringLiteral("HomeContactsCell"), [] { return new ContactCell; });
        table->setDataSource(&contacts);
        table->setDelegate(&contacts);
        window.show();
        table->reloadData();
        // The first reload and layout run here, before any timing, so the first layout is not
        // measured.
        QApplication::processEvents();
    }
    // Contacts is declared before window, so it is destroyed after the window and its child table,
    // which still point to it.
    Contacts contacts;
    QWidget window;
    TableView *table;
};

void scroll(benchmark::State &state, int step, bool paint)
{
    Fixture fixture(state.range(0) != 0);
    // y wraps to 0 once it passes the scroll bar maximum, so every iteration moves to a new
    // offset. With step 667, each iteration scrolls one window height.
    const int maximum = fixture.table->verticalScrollBar()->maximum();
    int y = 0;
    for (auto _ : state) {
        y += step;
        if (y > maximum)
            y = 0;
        fixture.table->setContentOffset(y);
        if (paint)
            fixture.table->viewport()->repaint();
    }
    state.SetLabel(state.range(0) ? "height per row" : "fixed height");
}

void BM_ScrollStep(benchmark::State &state)
{
    scroll(state, 17, false);
}

void BM_ScrollPage(benchmark::State &state)
{
    scroll(state, 667, false);
}

void BM_ScrollStepPainted(benchmark::State &state)
{
    scroll(state, 17, true);
}

void BM_ReloadData(benchmark::State &state)
{
    Fixture fixture(state.range(0) != 0);
    // Reloads start from halfway down the content, not from the top rows.
    fixture.table->setContentOffset(fixture.table->verticalScrollBar()->maximum() / 2);
    for (auto _ : state)
        fixture.table->reloadData();
    state.SetLabel(state.range(0) ? "height per row" : "fixed height");
}

} // namespace

// Arg 0 is the fixed height and Arg 1 is the height per row; range(0) picks between them.
BENCHMARK(BM_ScrollStep)->Arg(0)->Arg(1);
BENCHMARK(BM_ScrollPage)->Arg(0)->Arg(1);
BENCHMARK(BM_ScrollStepPainted)->Arg(0)->Arg(1);
BENCHMARK(BM_ReloadData)->Arg(0)->Arg(1);

int main(int argc, char **argv)
{
    benchtable::RecordingReporter reporter;
    benchtable::runWidgetBenchmarks(argc, argv, reporter);
    // A scroll step, painted, against the time of one frame at 60 frames a second.
    constexpr double kFrameNs = 1e9 / 60.0;
    // Only the height-per-row runs are compared here, each against one frame of 1e9 / 60 ≈ 16,667
    // ns.
    benchtable::row("10,000 rows: painted scroll step vs one frame", reporter.time("BM_ScrollStepPainted/1") / 1000.0,
                    kFrameNs / 1000.0, "us", "< 1");
    benchtable::row("10,000 rows: reload vs one frame", reporter.time("BM_ReloadData/1") / 1000.0, kFrameNs / 1000.0,
                    "us", "< 1");
    // The process fails when any registered benchmark did not run.
    return reporter.allRan() ? 0 : 1;
}
