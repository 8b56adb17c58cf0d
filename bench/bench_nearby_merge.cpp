// Merging a "near_by_customer" list into the people already listed: the indexed merge the home
// screen uses, next to the rule done as a scan of the list for each received person. Each run
// merges n received people (half already listed, half new) into a list of n. Every row's sides
// run by turns on one processor.
#include "home/NearbyMerge.h"

#include <QJsonObject>
#include <QList>
#include "ByTurns.h"
#include "OneProcessor.h"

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

// One merge of n received people into a list of n, its copy of the list made and dropped untimed.
template <void (*Merge)(QList<QJsonObject> &, const QList<QJsonObject> &)>
byturns::Run merge(int n)
{
    return byturns::timedByEach([listed = people(0, n), received = people(n / 2, n)] {
        QList<QJsonObject> merged = listed;
        merged.detach();
        const double start = byturns::cpuNs();
        Merge(merged, received);
        benchmark::DoNotOptimize(merged.size());
        return byturns::cpuNs() - start;
    });
}

// The least any merge does: read the id of every person once. Past the processor's caches this
// alone grows faster than the number of people, because each person is a separate object.
byturns::Run readEveryId(int n)
{
    return byturns::whole([listed = people(0, n), received = people(n / 2, n)] {
        qint64 sum = 0;
        for (const QList<QJsonObject> *list : {&listed, &received})
            for (const QJsonObject &person : *list)
                sum += person.value(QLatin1String("id")).toInteger();
        benchmark::DoNotOptimize(sum);
    });
}

// A list of n copies of one id merged into a list of n people (that id among them), and into
// the one-row list the first merge left: about as fast as n distinct people.
byturns::Run repeatedIdMerge(int n)
{
    return byturns::timedByEach([listed = people(0, n), received = QList<QJsonObject>(n, person(n / 2))] {
        QList<QJsonObject> merged = listed;
        merged.detach();
        QList<QJsonObject> fresh;
        const double start = byturns::cpuNs();
        NearbyMerge::merge(merged, received);
        NearbyMerge::merge(fresh, received);
        NearbyMerge::merge(fresh, received);
        benchmark::DoNotOptimize(merged.size() + fresh.size());
        return byturns::cpuNs() - start;
    });
}

byturns::Options turns(int pairs, double turnMs, double baselineTimes = 1)
{
    byturns::Options options;
    options.pairs = pairs;
    options.turnMs = turnMs;
    options.baselineTimes = baselineTimes;
    return options;
}

} // namespace

int main()
{
    const benchprocessor::OneProcessor processor;
    if (processor.processor() < 0)
        return 1;
    const auto indexed = [](int n) { return merge<&NearbyMerge::merge>(n); };
    // A scan of 10,000 takes seconds: few pairs, each a single scan, against a second of merges.
    byturns::row("nearby merge of 10,000: scan vs indexed",
                 byturns::measure(merge<&scanMerge>(10000), indexed(10000), turns(5, 1000)), 1e6, "ms", ">= 100",
                 benchtable::Bound::atLeast(100));
    // Linear growth: a hundred times the people takes about a hundred times as long, as far as the
    // memory lets any pass over the people do. A hundred thousand people spill the processor's
    // caches and a thousand do not, so even reading each id once grows faster than the people: the
    // merge grows no faster than that reading of the same people, the four sides by the same rounds.
    const byturns::Growths growth = byturns::measureGrowths(indexed(100000), indexed(1000), readEveryId(100000),
                                                            readEveryId(1000), turns(21, 50, 100));
    byturns::row("nearby merge growth vs reading every id's", growth.against, 1, "x", "<= 1.25",
                 benchtable::Bound::atMost(1.25));
    byturns::row("  nearby merge growth: 100,000 vs 100 x 1,000", growth.measured, 1e6, "ms", "(no target)");
    byturns::row("  reading every id, same growth", growth.baseline, 1e6, "ms", "(no target)");
    // Three merges of 20,000 copies of one id against one merge of 10,000 distinct people.
    byturns::row("3 merges of 20,000 copies of one id vs 10,000",
                 byturns::measure(repeatedIdMerge(20000), indexed(10000), turns(21, 50)), 1e6, "ms", "<= 10",
                 benchtable::Bound::atMost(10));
    return benchtable::exitCode();
}
