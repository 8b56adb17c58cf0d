// My Connections with 10,000 and 100,000 rows: one search keystroke (filter and reload) and one
// Select All against the time of a frame (10,000) and against the longest stop the window may
// make (100,000); the body of a multi-delete, which must grow linearly with the number of ids
// (1,000 against 2,000, by turns on one processor), and the press on Delete with 100,000 people
// ticked (body and request made, up to where the request leaves). The request list's Select All with
// 100,000 requests against the same longest stop, and its "accept all": the longest stop of the window
// from the press until the answer is handled and the list redrawn, with the accepted people saved to an
// address book of the benchmark's own. The accept is answered by a backend stand-in on a thread of this
// process; every other request goes to a closed local port.
#include "connections/ClearLinkVC.h"
#include "connections/RequestsListVC.h"
#include "core/net/FormBody.h"
#include "core/store/StoreManager.h"
#include "platform/services/ContactStore.h"
#include "platform/services/ContactsAccess.h"
#include "platform/ui/TableView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include "AnswerServer.h"
#include "ByTurns.h"
#include "OneProcessor.h"
#include "WidgetBenchRun.h"
#include "WindowStops.h"
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kRows = 10000;
constexpr int kManyRows = 100000;
// The longest the window may stop on a list of 100,000 rows.
constexpr double kLongestStopUs = 250000;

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

std::unique_ptr<FilledList> makeList(int rows)
{
    auto list = std::make_unique<FilledList>();
    list->view()->resize(375, 667);
    list->view()->show();
    list->fill(rows);
    return list;
}

void BM_SearchKeystroke(benchmark::State &state)
{
    auto list = makeList(int(state.range(0)));
    bool longer = false;
    for (auto _ : state) {
        // Typing one more letter, then taking it back: each is one keystroke.
        list->txt_search->setText(longer ? QStringLiteral("ann") : QStringLiteral("an"));
        longer = !longer;
    }
}

// Twelve keys typed one by one into an empty search, then taken back one by one: each step is
// one keystroke.
void BM_TwelveKeySearch(benchmark::State &state)
{
    auto list = makeList(int(state.range(0)));
    const QString word = QStringLiteral("anna person1");
    for (auto _ : state) {
        for (int length = 1; length <= word.size(); ++length)
            list->txt_search->setText(word.left(length));
        for (int length = int(word.size()) - 1; length >= 0; --length)
            list->txt_search->setText(word.left(length));
    }
    state.SetItemsProcessed(state.iterations() * 2 * word.size());
}

void BM_SelectAll(benchmark::State &state)
{
    auto list = makeList(int(state.range(0)));
    list->handleLongPress(nullptr);
    for (auto _ : state) {
        list->Selecte_All_Click(); // Select All
        list->Selecte_All_Click(); // Unselect All
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_DeleteAllPress(benchmark::State &state)
{
    auto list = makeList(int(state.range(0)));
    list->handleLongPress(nullptr);
    list->Selecte_All_Click();
    for (auto _ : state)
        list->Delete_With_Multiple_Click();
}

byturns::Run multiDeleteBody(int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(QString::number(100000 + i));
    return byturns::whole([ids] {
        const QString body = FormBody::build({{QStringLiteral("connection_ids"), ConnectionListVC::connectionIdsListText(ids)}});
        benchmark::DoNotOptimize(body);
    });
}

// The request list with requests as a fetch leaves them.
class FilledRequests : public RequestsListVC
{
public:
    void fill(int rows)
    {
        StoreManager *store = StoreManager::shared();
        store->Requests_list.clear();
        for (int i = 0; i < rows; ++i)
            store->RequestListUpdate(QJsonObject{{"req_id", QString::number(700000 + i)},
                                                 {"full_name", QStringLiteral("Person %1").arg(i)},
                                                 {"personal_image", ""},
                                                 {"connection_type", "1"}});
        tbl_list->setHidden(false);
        tbl_list->reloadData();
    }
};

std::unique_ptr<FilledRequests> makeRequests(int rows)
{
    auto list = std::make_unique<FilledRequests>();
    list->view()->resize(375, 667);
    list->view()->show();
    list->fill(rows);
    return list;
}

void BM_RequestsSelectAll(benchmark::State &state)
{
    auto list = makeRequests(int(state.range(0)));
    for (auto _ : state) {
        list->SelectAllClick(nullptr); // Select All
        list->SelectAllClick(nullptr); // Unselect All
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// The request list as its fetch of 100,000 requests leaves it, every request ticked, and the press
// on Accept, answered as after accepting them all: the longest stop of the window until the list
// is redrawn after the answer is each run's own (manual) time. The worst run is the row; with no
// run it stays not a number and the row shows "missing".
double g_acceptAllWorstUs = std::nan("");
bool g_acceptAllFailed = false;

void BM_AcceptAll(benchmark::State &state)
{
    const int rows = int(state.range(0));
    platform::ContactsAccess::shared().setStatus(platform::ContactsAccess::Status::Authorized);
    const QString book = platform::ContactStore::addressBookFolder();
    for (auto _ : state) {
        // The store is shared: the rows an earlier benchmark left there are not this list's fetch,
        // which would otherwise land after the accept and fill the list again.
        StoreManager::shared()->Requests_list.clear();
        std::unique_ptr<RequestsListVC> list;
        const windowstops::Stops load = windowstops::measure(
            [&list] {
                list = std::make_unique<RequestsListVC>();
                list->view()->resize(375, 667);
                list->view()->show();
            },
            [&] { return StoreManager::shared()->Requests_list.size() == rows && !list->tbl_list->isHidden(); });
        list->SelectAllClick(nullptr);
        const windowstops::Stops stops = windowstops::measure(
            [&list] { list->AcceptRejectSendClick(list->btn_accept); },
            [&list] { return StoreManager::shared()->Requests_list.isEmpty() && list->tbl_list->isHidden(); });
        if (!load.done || !stops.done) {
            state.SkipWithError(!load.done ? "the fetch's answer was never handled"
                                           : "the accept's answer was never handled");
            g_acceptAllFailed = true;
            break;
        }
        state.SetIterationTime(stops.longestMs / 1e3);
        g_acceptAllWorstUs = std::fmax(g_acceptAllWorstUs, stops.longestMs * 1e3);
        // The saves finish and go before the next run.
        QThreadPool::globalInstance()->waitForDone();
        QDir(book).removeRecursively();
    }
}

} // namespace

BENCHMARK(BM_SearchKeystroke)->Arg(kRows)->Arg(kManyRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwelveKeySearch)->Arg(kManyRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectAll)->Arg(kRows)->Arg(kManyRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteAllPress)->Arg(kManyRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestsSelectAll)->Arg(kManyRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AcceptAll)->Arg(kManyRows)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Settings in a home of the benchmark's own; the address book in memory where the system has a
    // folder there (each saved contact is synced to disk, 100,000 of them would take minutes).
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    const QTemporaryDir book(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/qv-bench-XXXXXX")
                                                                       : home.filePath(QStringLiteral("book-XXXXXX")));
    qputenv("QUORVANTEL_ADDRESS_BOOK", book.filePath(QStringLiteral("contacts")).toUtf8());
    // The stand-in backend's thread runs an event loop, which needs the application made first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The request list's fetch brings 100,000 requests and accepting them leaves none. The other
    // lists' requests find no such endpoint and change nothing the rows measure.
    benchserver::AnswerServer server(
        {{"connectionRequests", benchserver::requestsAnswer(kManyRows)},
         {"acceptRequests", benchserver::listAnswer(QJsonArray(), QStringLiteral("Requests accepted"))}});
    qputenv("QUORVANTEL_BACKEND_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(server.startListening()));
    benchtable::RecordingReporter reporter;
    benchtable::runWidgetBenchmarks(argc, argv, reporter);
    constexpr double kFrameUs = 1e6 / 60.0;
    benchtable::row("My Connections, 10,000 rows: search key", reporter.time("BM_SearchKeystroke/10000"), kFrameUs,
                    "us", "< 1");
    benchtable::row("My Connections, 10,000 rows: Select All", reporter.time("BM_SelectAll/10000") / 2.0, kFrameUs,
                    "us", "< 1");
    benchtable::row("My Connections, 100,000 rows: search key", reporter.time("BM_SearchKeystroke/100000"),
                    kLongestStopUs, "us", "< 1");
    benchtable::row("My Connections, 100,000 rows: 12-key step",
                    reporter.time("BM_TwelveKeySearch/100000") / 24.0, kLongestStopUs, "us", "< 1");
    benchtable::row("My Connections, 100,000 rows: Select All", reporter.time("BM_SelectAll/100000") / 2.0,
                    kLongestStopUs, "us", "< 1");
    benchtable::row("My Connections, 100,000 rows: Delete", reporter.time("BM_DeleteAllPress/100000"),
                    kLongestStopUs, "us", "< 1");
    bool pinned = false;
    {
        // Linear: 2,000 ids take about twice the time of 1,000.
        const benchprocessor::OneProcessor processor;
        pinned = processor.processor() >= 0;
        byturns::Options options;
        options.turnMs = 20;
        options.baselineTimes = 2;
        if (pinned)
            byturns::row("multi-delete body: 2,000 ids vs 2 x 1,000",
                         byturns::measure(multiDeleteBody(2000), multiDeleteBody(1000), options), 1e3, "us",
                         "~1 (linear)");
    }
    benchtable::row("Request list, 100,000 rows: Select All", reporter.time("BM_RequestsSelectAll/100000") / 2.0,
                    kLongestStopUs, "us", "< 1");
    benchtable::row("Request list, 100,000: accept all to redrawn", g_acceptAllWorstUs, kLongestStopUs, "us",
                    "< 1");
    if (std::isnan(g_acceptAllWorstUs))
        std::fprintf(stderr, "no run of BM_AcceptAll: its row has no measurement\n");
    return pinned && !g_acceptAllFailed && !std::isnan(g_acceptAllWorstUs) && reporter.allRan() ? 0 : 1;
}
