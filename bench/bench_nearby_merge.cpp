// Merging a "near_by_customer" list into the people already listed: the indexed merge the home
// screen uses, next to the rule done as a scan of the list for each received person. Each run
// merges n received people (half already listed, half new) into a list of n.
#include "home/NearbyMerge.h"

#include <QJsonObject>
#include <QList>
#include "BenchTable.h"

namespace {

QJsonObject person(int id)
{
    return QJsonObject{{"id", id},
                       {"full_name", QStringLiteral("Person %1").arg(id)},
                       {"share_type", 0},
                       {"connection_type", 0},
                       {"request_pending", 0}};
}

QList<QJsonObject> people(int first, int count)
{
    QList<QJsonObject> list;
    list.reserve(count);
    for (int id = first; id < first + count; ++id)
        list.append(person(id));
    return list;
}

// The rule as written: for each received person, look through the whole list.
void scanMerge(QList<QJsonObject> &listed, const QList<QJsonObject> &received)
{
    if (listed.isEmpty()) {
        listed = received;
        return;
    }
    for (const QJsonObject &incoming : received) {
        const QString id = NearbyMerge::idOf(incoming);
        bool found = false;
        for (QJsonObject &entry : listed) {
            if (NearbyMerge::idOf(entry) == id) {
                entry = incoming;
                found = true;
            }
        }
        if (!found)
            listed.append(incoming);
    }
}

template <void (*Merge)(QList<QJsonObject> &, const QList<QJsonObject> &)>
void runMerge(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QList<QJsonObject> listed = people(0, n);
    const QList<QJsonObject> received = people(n / 2, n);
    for (auto _ : state) {
        state.PauseTiming();
        QList<QJsonObject> merged = listed;
        merged.detach();
        state.ResumeTiming();
        Merge(merged, received);
        benchmark::DoNotOptimize(merged.size());
        state.PauseTiming();
        merged = {};
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_IndexedMerge(benchmark::State &state)
{
    runMerge<&NearbyMerge::merge>(state);
}

void BM_ScanMerge(benchmark::State &state)
{
    runMerge<&scanMerge>(state);
}

// The least any merge does: read the id of every person once. Past the processor's caches this
// alone grows faster than the number of people, because each person is a separate object.
void BM_ReadEveryId(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QList<QJsonObject> listed = people(0, n);
    const QList<QJsonObject> received = people(n / 2, n);
    for (auto _ : state) {
        qint64 sum = 0;
        for (const QList<QJsonObject> *list : {&listed, &received})
            for (const QJsonObject &person : *list)
                sum += person.value(QLatin1String("id")).toInteger();
        benchmark::DoNotOptimize(sum);
    }
}

// A list of n copies of one id merged into a list of n people (that id among them), and into
// the one-row list the first merge left: about as fast as n distinct people.
void BM_RepeatedIdMerge(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QList<QJsonObject> listed = people(0, n);
    const QList<QJsonObject> received(n, person(n / 2));
    for (auto _ : state) {
        state.PauseTiming();
        QList<QJsonObject> merged = listed;
        merged.detach();
        QList<QJsonObject> fresh;
        state.ResumeTiming();
        NearbyMerge::merge(merged, received);
        NearbyMerge::merge(fresh, received);
        NearbyMerge::merge(fresh, received);
        benchmark::DoNotOptimize(merged.size() + fresh.size());
    }
}

} // namespace

BENCHMARK(BM_IndexedMerge)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ScanMerge)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryId)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedIdMerge)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchtable::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double indexed1k = reporter.time("BM_IndexedMerge/1000");
    const double indexed10k = reporter.time("BM_IndexedMerge/10000");
    const double indexed100k = reporter.time("BM_IndexedMerge/100000");
    const double scan10k = reporter.time("BM_ScanMerge/10000/iterations:1");
    benchtable::row("nearby merge of 10,000: scan vs indexed", scan10k, indexed10k, "ms", ">= 100");
    // Linear growth: a hundred times the people takes about a hundred times as long, as far as the
    // memory lets any pass over the people do (the second row: reading each id once).
    benchtable::row("nearby merge growth: 100,000 vs 100 x 1,000", indexed100k, 100 * indexed1k, "ms", "~ 1");
    const double repeated20k = reporter.time("BM_RepeatedIdMerge/20000");
    // Three merges of 20,000 copies of one id against one merge of 10,000 distinct people.
    benchtable::row("3 merges of 20,000 copies of one id vs 10,000", repeated20k, indexed10k, "ms", "<= 10");
    const double read1k = reporter.time("BM_ReadEveryId/1000");
    const double read100k = reporter.time("BM_ReadEveryId/100000");
    benchtable::row("  reading every id, same growth", read100k, 100 * read1k, "ms", "(no target)");
    return 0;
}
