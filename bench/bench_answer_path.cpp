// The answer path of a long connection list: one "getConnections" answer of 10,000 rows read as
// the screens read it (envelope, every row read as scrubbed, every record built), next to parsing the
// same bytes alone. Prints both and their ratio at the end, then the same over a list already shown
// and with every field read, for comparison.
#include "core/net/BackendAnswer.h"
#include "core/store/StoreManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include "BenchTable.h"
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRows = 10000;

QByteArray connectionsAnswer()
{
    QJsonArray rows;
    for (int i = 0; i < kRows; ++i) {
        const bool sparse = i % 4 == 0;
        rows.append(QJsonObject{
            {"contact_id", 1000 + i},
            {"connection_id", QString::number(50000 + i)},
            {"connection_type", QString::number(i % 4)},
            {"full_name", QStringLiteral("Person Number %1").arg(i)},
            {"nick_name", sparse ? QJsonValue() : QJsonValue(QStringLiteral("nick%1").arg(i))},
            {"professional_name", sparse ? QJsonValue(QStringLiteral("<null>")) : QJsonValue(QStringLiteral("Dr. P %1").arg(i))},
            {"designation", sparse ? QJsonValue() : QJsonValue(QStringLiteral("Engineer"))},
            {"personal_image", QStringLiteral("profile/p%1.jpg").arg(i)},
            {"business_image", sparse ? QJsonValue() : QJsonValue(QStringLiteral("https://cdn.example.com/b%1.jpg").arg(i))},
            {"created_on", QStringLiteral("2024-03-%1 10:11:12").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
            {"is_shared", i % 2},
        });
    }
    const QJsonObject answer{{"status", true}, {"code", 200}, {"message", "Connection list"}, {"data", rows}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

const QByteArray &answerBytes()
{
    static const QByteArray bytes = connectionsAnswer();
    return bytes;
}

void BM_BareParse(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(answerBytes());
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// What the connections screen does with the answer: read the envelope, take "data", and make one
// record per row (each row read as scrubbed, entries without a usable id dropped).
void readAnswer(StoreManager *store)
{
    BackendAnswer answer = BackendAnswer::fromBody(answerBytes());
    store->Connections_list.clear();
    if (answer.status)
        store->Connections_list = ConnectionsModel::listFromAnswerData(answer.takeData());
}

void verifyRecords(benchmark::State &state, const StoreManager *store)
{
    if (store->Connections_list.size() != kRows)
        state.SkipWithError("not every row became a record");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The answer read into an empty list (the screen's first load). Emptying the list the previous
// round filled is timed too.
void BM_WholeAnswerPath(benchmark::State &state)
{
    StoreManager *store = StoreManager::shared();
    for (auto _ : state) {
        store->Connections_list.clear();
        readAnswer(store);
        benchmark::DoNotOptimize(store->Connections_list.size());
    }
    verifyRecords(state, store);
}

// A reload: the shown list of 10,000 stays alive while the new answer is parsed (a failed answer
// must leave it), so the parse and the scrub work in memory twice the size.
void BM_ReloadOverShownList(benchmark::State &state)
{
    StoreManager *store = StoreManager::shared();
    for (auto _ : state) {
        readAnswer(store);
        benchmark::DoNotOptimize(store->Connections_list.size());
    }
    verifyRecords(state, store);
}

// Records turn their fields into text when read; this also reads every field of every record once,
// which no screen does (a screen reads the rows it shows, a search reads the names).
void BM_WholeAnswerPathEveryFieldRead(benchmark::State &state)
{
    StoreManager *store = StoreManager::shared();
    for (auto _ : state) {
        store->Connections_list.clear();
        readAnswer(store);
        qsizetype characters = 0;
        for (const auto &record : std::as_const(store->Connections_list))
            characters += record->contact_id().size() + record->full_name().size() + record->business_image().size()
                          + record->personal_image().size() + record->created_on().size()
                          + record->connection_type().size() + record->connection_id().size()
                          + record->designation().size() + record->professional_name().size()
                          + record->nick_name().size() + record->is_shared().size();
        benchmark::DoNotOptimize(characters);
    }
    verifyRecords(state, store);
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeAnswerPath)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReloadOverShownList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeAnswerPathEveryFieldRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchtable::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double bare = reporter.time("BM_BareParse/min_time:2.000");
    const double whole = reporter.time("BM_WholeAnswerPath/min_time:2.000");
    if (bare == 0 || whole == 0)
        return 1;
    benchtable::row("answer of 10,000 rows to records vs bare parse", whole, bare, "ms", "<= 2");
    const double reload = reporter.time("BM_ReloadOverShownList/min_time:2.000");
    const double everyField = reporter.time("BM_WholeAnswerPathEveryFieldRead/min_time:2.000");
    if (reload != 0)
        benchtable::row("  the same over a shown list of 10,000", reload, bare, "ms", "(no target)");
    if (everyField != 0)
        benchtable::row("  the same, then every field of every row read", everyField, bare, "ms", "(no target)");
    return 0;
}
