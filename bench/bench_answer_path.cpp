// The answer path of a long connection list: one "getConnections" answer of 10,000 rows read as
// the screens read it (envelope, every row read as scrubbed, every record built), next to parsing the
// same bytes alone, the two by turns on one processor. Prints both and their ratio, then the same
// over a list already shown and with every field read, for comparison.
#include "core/net/BackendAnswer.h"
#include "core/store/StoreManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include "ByTurns.h"
#include "OneProcessor.h"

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

void bareParse()
{
    QJsonDocument document = QJsonDocument::fromJson(answerBytes());
    benchmark::DoNotOptimize(document);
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

// Whether the last answer read made a record of every row.
bool everyRowRead()
{
    return StoreManager::shared()->Connections_list.size() == kRows;
}

// The answer read into an empty list (the screen's first load). Emptying the list the previous
// round filled is timed too.
void wholeAnswerPath()
{
    StoreManager *store = StoreManager::shared();
    store->Connections_list.clear();
    readAnswer(store);
    benchmark::DoNotOptimize(store->Connections_list.size());
}

// A reload: the shown list of 10,000 stays alive while the new answer is parsed (a failed answer
// must leave it), so the parse and the scrub work in memory twice the size.
void reloadOverShownList()
{
    StoreManager *store = StoreManager::shared();
    readAnswer(store);
    benchmark::DoNotOptimize(store->Connections_list.size());
}

// Records turn their fields into text when read; this also reads every field of every record once,
// which no screen does (a screen reads the rows it shows, a search reads the names).
void wholeAnswerPathEveryFieldRead()
{
    wholeAnswerPath();
    qsizetype characters = 0;
    for (const auto &record : std::as_const(StoreManager::shared()->Connections_list))
        characters += record->contact_id().size() + record->full_name().size() + record->business_image().size()
                      + record->personal_image().size() + record->created_on().size()
                      + record->connection_type().size() + record->connection_id().size()
                      + record->designation().size() + record->professional_name().size()
                      + record->nick_name().size() + record->is_shared().size();
    benchmark::DoNotOptimize(characters);
}

// The work by turns with a bare parse: turns of about 50 ms, 31 pairs (some 3 s). The bare parse
// runs with no records kept, as it would alone.
byturns::Ratio againstBareParse(void (*work)())
{
    byturns::Options options;
    options.pairs = 31;
    options.turnMs = 50;
    const byturns::Run parse = byturns::whole(&bareParse);
    return byturns::measure(byturns::whole(work),
                            [parse](int repeats) {
                                StoreManager::shared()->Connections_list.clear();
                                return parse(repeats);
                            },
                            options);
}

} // namespace

int main(int argc, char **argv)
{
    const benchprocessor::OneProcessor processor;
    if (processor.processor() < 0)
        return 1;
    QCoreApplication app(argc, argv);
    wholeAnswerPath();
    if (!everyRowRead()) {
        std::fprintf(stderr, "not every row became a record\n");
        return 1;
    }
    byturns::row("answer of 10,000 rows to records vs bare parse", againstBareParse(&wholeAnswerPath), 1e6, "ms",
                 "<= 2");
    byturns::row("  the same over a shown list of 10,000", againstBareParse(&reloadOverShownList), 1e6, "ms",
                 "(no target)");
    byturns::row("  the same, then every field of every row read", againstBareParse(&wholeAnswerPathEveryFieldRead),
                 1e6, "ms", "(no target)");
    return 0;
}
