// My Connections with 10,000 rows: one search keystroke (filter and reload) and one Select All
// against the time of a frame, and the body of a multi-delete, which must grow linearly with
// the number of ids (1,000 against 2,000).
#include "connections/ClearLinkVC.h"
#include "core/net/FormBody.h"
#include "platform/ui/TableView.h"

#include <QApplication>
#include <QLineEdit>
#include "WidgetBenchRun.h"
#include <memory>

namespace {

constexpr int kRows = 10000;

// The screen with rows as a fetch leaves them.
class FilledList : public ClearLinkVC
{
public:
    void fill(int rows)
    {
        static const QStringList first{"Anna", "Jörg", "Zoë", "Lee", "Ånna", "Priya", "Tomás", "Maya"};
        QList<QJsonObject> fetched;
        for (int i = 0; i < rows; ++i)
            fetched.append(QJsonObject{{"connection_id", QString::number(i + 1)},
                                       {"contact_id", QString::number(5000 + i)},
                                       {"connection_type", QString::number(i % 4)},
                                       {"full_name", QStringLiteral("%1 Person%2").arg(first.at(i % first.size())).arg(i)},
                                       {"nick_name", "nick"},
                                       {"professional_name", ""},
                                       {"designation", ""},
                                       {"personal_image", ""},
                                       {"business_image", ""},
                                       {"created_on", "2026-01-02 03:04:05"}});
        setRows(fetched);
        tbl_list->show();
        tbl_list->reloadData();
    }
};

std::unique_ptr<FilledList> makeList()
{
    auto list = std::make_unique<FilledList>();
    list->view()->resize(375, 667);
    list->view()->show();
    list->fill(kRows);
    return list;
}

void BM_SearchKeystroke(benchmark::State &state)
{
    auto list = makeList();
    bool longer = false;
    for (auto _ : state) {
        // Typing one more letter, then taking it back: each is one keystroke.
        list->txt_search->setText(longer ? QStringLiteral("ann") : QStringLiteral("an"));
        longer = !longer;
    }
}

void BM_SelectAll(benchmark::State &state)
{
    auto list = makeList();
    list->handleLongPress(nullptr);
    for (auto _ : state) {
        list->Selecte_All_Click(); // Select All
        list->Selecte_All_Click(); // Unselect All
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_MultiDeleteBody(benchmark::State &state)
{
    QStringList ids;
    for (int i = 0; i < state.range(0); ++i)
        ids.append(QString::number(100000 + i));
    for (auto _ : state) {
        const QString body = FormBody::build({{QStringLiteral("connection_ids"), ConnectionListVC::connectionIdsListText(ids)}});
        benchmark::DoNotOptimize(body);
    }
}

} // namespace

BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultiDeleteBody)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchtable::RecordingReporter reporter;
    benchtable::runWidgetBenchmarks(argc, argv, reporter);
    constexpr double kFrameUs = 1e6 / 60.0;
    benchtable::row("My Connections, 10,000 rows: search key", reporter.time("BM_SearchKeystroke"), kFrameUs,
                    "us", "< 1");
    benchtable::row("My Connections, 10,000 rows: Select All", reporter.time("BM_SelectAll") / 2.0, kFrameUs,
                    "us", "< 1");
    // Linear: 2,000 ids take about twice the time of 1,000.
    benchtable::row("multi-delete body: 2,000 ids vs 2 x 1,000", reporter.time("BM_MultiDeleteBody/2000"),
                    2.0 * reporter.time("BM_MultiDeleteBody/1000"), "us", "~1 (linear)");
    return 0;
}
