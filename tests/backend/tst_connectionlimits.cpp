// The local backend's HTTP connections under clients that send far ahead, read slowly or not at
// all, never finish a head, or come in numbers: what the backend holds stays bounded, and a client
// that behaves is served. The bounds are shrunk where the real ones would take too long, and the
// timeouts run on a clock the tests move, so a stalled machine cannot close a client that behaves.
#include "ConnectionLimits.h"
#include "LocalBackend.h"
#include "support/BackendProcess.h"
#include "support/RawClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray get(const QByteArray &path)
{
    return "GET /quorvantel/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The statuses of the whole answers in `bytes`, in order.
QList<int> wholeAnswers(const QByteArray &bytes)
{
    QList<int> statuses;
    qsizetype at = 0;
    for (;;) {
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            break;
        const QByteArray head = bytes.mid(at, headEnd - at).toLower();
        const qsizetype field = head.indexOf("content-length:");
        const qint64 length = field < 0 ? 0 : head.mid(field + 15).split('\r').value(0).trimmed().toLongLong();
        if (bytes.size() - (headEnd + 4) < length)
            break;
        statuses.append(head.mid(9, 3).toInt());
        at = headEnd + 4 + length;
    }
    return statuses;
}

// Runs the event loop, pumping the clients, until done() or the time is out.
template<typename Done> bool pumpUntil(const std::vector<RawClient *> &clients, Done done, int milliseconds = 10000)
{
    return QTest::qWaitFor([&] {
        for (RawClient *client : clients)
            client->pump();
        return done();
    }, milliseconds);
}

// Lets the backend run without any client reading.
void idle(int milliseconds)
{
    QTest::qWait(milliseconds);
}

// A small receive buffer, so that the system takes in little for a client that does not read.
constexpr int kSmallReceiveBuffer = 16 * 1024;

// The lowest descriptor number free now: with the soft open-files limit there, none can be made.
int lowestFreeDescriptor()
{
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0)
        ::close(probe);
    return probe;
}

} // namespace

class ConnectionLimitsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_pictures.isValid());
        m_backend = std::make_unique<LocalBackend>();
        QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
        m_backend->setImagesDir(m_pictures.path());
    }
    void cleanup() { m_backend.reset(); }

    // Requests sent far ahead with no answer read: the next is not read while earlier answers wait
    // unread, so the backend answers a few and holds little; as the client reads, it answers the rest.
    void aClientThatSendsFarAheadHoldsAboutOneAnswer()
    {
        writePicture("small.png", 30 * 1024);
        constexpr int kRequests = 600;
        RawClient client(m_backend->httpPort(), kSmallReceiveBuffer);
        QVERIFY(client.isOpen());
        client.send(get("small.png").repeated(kRequests));
        QVERIFY(QTest::qWaitFor([&] {
            client.pump(1); // sends; reads a byte at most
            return client.unsent() == 0;
        }, 10000));
        idle(1000);
        const ConnectionLimits &limits = m_backend->connectionLimits();
        // The system's buffers take some answers; past them the backend holds about one.
        QVERIFY2(m_backend->journal().size() < 60, qPrintable(QString::number(m_backend->journal().size())));
        QVERIFY2(limits.heldBytes() < limits.bounds().readAheadMark + 2 * 30 * 1024 + get("small.png").size() * kRequests,
                 qPrintable(QString::number(limits.heldBytes())));

        QVERIFY(pumpUntil({&client}, [&] { return wholeAnswers(client.received()).size() == kRequests; }, 30000));
        QCOMPARE(wholeAnswers(client.received()), QList<int>(kRequests, 200));
        QVERIFY(!client.ended());
    }

    // Unread answers of all connections together have one bound: past it, the connection that holds
    // most is closed, and the others are served whole.
    void unreadAnswersOfAllConnectionsHaveOneBound()
    {
        writePicture("large.png", 3 * 1024 * 1024);
        writePicture("medium.png", 1536 * 1024);
        ConnectionLimits::Bounds bounds = m_backend->connectionLimits().bounds();
        bounds.maxHeldBytes = 3584 * 1024;
        m_backend->connectionLimits().setBounds(bounds);

        RawClient greedy(m_backend->httpPort(), kSmallReceiveBuffer);
        greedy.send(get("large.png"));
        greedy.pump(1);
        QTRY_COMPARE(m_backend->journal().size(), 1);
        std::vector<std::unique_ptr<RawClient>> others;
        for (int i = 0; i < 2; ++i) {
            others.push_back(std::make_unique<RawClient>(m_backend->httpPort(), kSmallReceiveBuffer));
            others.back()->send(get("medium.png"));
            // (Whichever of them passes the bound, the large answer is the one held most.)
            others.back()->pump(1);
        }
        QTRY_COMPARE(m_backend->journal().size(), 3);
        QVERIFY(pumpUntil({&greedy}, [&] { return greedy.ended(); }, 5000));
        QVERIFY(m_backend->connectionLimits().heldBytes() <= bounds.maxHeldBytes);
        for (const auto &other : others) {
            QVERIFY(pumpUntil({other.get()}, [&] { return wholeAnswers(other->received()).size() == 1; }));
            QCOMPARE(wholeAnswers(other->received()), QList<int>{200});
            QVERIFY(!other->ended());
        }
    }

    // Waiting answers of which the client takes nothing for the send timeout close the connection;
    // a client that takes a little at a time is served whole, however long that takes.
    void aClientThatReadsNothingOfItsAnswersIsClosed()
    {
        writePicture("medium.png", 1024 * 1024);
        useTestClock();
        ConnectionLimits::Bounds bounds = m_backend->connectionLimits().bounds();
        bounds.sendTimeoutMs = 1000;
        m_backend->connectionLimits().setBounds(bounds);

        RawClient stalled(m_backend->httpPort(), kSmallReceiveBuffer);
        RawClient slow(m_backend->httpPort(), kSmallReceiveBuffer);
        stalled.send(get("medium.png"));
        slow.send(get("medium.png"));
        stalled.pump(1);
        slow.pump(1);
        QTRY_COMPARE(m_backend->journal().size(), 2);
        const qint64 start = m_now;
        // Each step the slow client takes 32 KB and a tenth of the send timeout passes.
        QVERIFY(QTest::qWaitFor([&] {
            slow.pump(32 * 1024);
            QTest::qWait(1);
            m_now += bounds.sendTimeoutMs / 10;
            m_backend->connectionLimits().sweep();
            return wholeAnswers(slow.received()).size() == 1 || slow.ended();
        }, 120000));
        QVERIFY2(m_now - start > 2 * bounds.sendTimeoutMs, "the slow client read too fast to show anything");
        QCOMPARE(wholeAnswers(slow.received()), QList<int>{200});
        QVERIFY(pumpUntil({&stalled}, [&] { return stalled.ended(); }, 10000));
        QVERIFY(wholeAnswers(stalled.received()).isEmpty());
    }

    // A head not whole within the head timeout of its start closes its connection; a body is timed by
    // its progress, so one that keeps arriving is read whole however long it takes, and one that
    // stops is closed; a connection with nothing in flight is closed once idle for the idle timeout.
    void aRequestThatStopsArrivingIsClosed()
    {
        useTestClock();
        ConnectionLimits::Bounds bounds = m_backend->connectionLimits().bounds();
        bounds.headTimeoutMs = 1000;
        bounds.idleTimeoutMs = 5000;
        m_backend->connectionLimits().setBounds(bounds);
        const QByteArray form = "mobile_no=1&dial_code=2&password=" + QByteArray(200, 'x');
        const QByteArray post = "POST /quorvantel/api/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + QByteArray::number(form.size()) + "\r\n\r\n";

        RawClient dawdler(m_backend->httpPort());
        RawClient uploader(m_backend->httpPort());
        RawClient stopped(m_backend->httpPort());
        const std::vector<RawClient *> all{&dawdler, &uploader, &stopped};
        uploader.send(post);
        stopped.send(post + form.left(10));
        // The dawdler's head and the uploader's body arrive a byte a step, a third of the head timeout apart.
        const QByteArray head = "GET /quorvantel/api/getCountries HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (qsizetype i = 0; i < form.size() && !uploader.ended(); ++i) {
            if (i < head.size())
                dawdler.send(head.mid(i, 1));
            uploader.send(form.mid(i, 1));
            for (RawClient *client : all)
                client->pump();
            QTest::qWait(1);
            m_now += bounds.headTimeoutMs / 3;
            m_backend->connectionLimits().sweep();
        }
        QVERIFY(pumpUntil(all, [&] { return wholeAnswers(uploader.received()).size() == 1 || uploader.ended(); }));
        QCOMPARE(wholeAnswers(uploader.received()), QList<int>{200});
        QVERIFY(pumpUntil(all, [&] { return dawdler.ended() && stopped.ended(); }));
        QVERIFY(wholeAnswers(stopped.received()).isEmpty());

        // Between requests a connection is not timed as a head, and goes once idle for the idle timeout.
        RawClient between(m_backend->httpPort());
        between.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&between}, [&] { return wholeAnswers(between.received()).size() == 1; }));
        m_now += 3 * bounds.headTimeoutMs;
        m_backend->connectionLimits().sweep();
        between.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&between}, [&] { return wholeAnswers(between.received()).size() == 2 || between.ended(); }));
        QCOMPARE(wholeAnswers(between.received()), (QList<int>{200, 200}));
        settleAt(m_now);
        m_now += bounds.idleTimeoutMs - 500;
        m_backend->connectionLimits().sweep();
        between.pump();
        QVERIFY(!between.ended());
        m_now += 1000;
        m_backend->connectionLimits().sweep();
        QVERIFY(pumpUntil({&between}, [&] { return between.ended(); }));
    }

    // At the bound of connections a new one takes the place of one with nothing in flight (the
    // longest idle), else of one whose request has gone longest without a byte; a client taking its
    // answer is not closed for it (the new connection is, when none other may go) until it stops taking.
    void roomIsMadeFromTheIdleThenTheQuietest()
    {
        writePicture("large.png", 3 * 1024 * 1024);
        useTestClock();
        ConnectionLimits &limits = m_backend->connectionLimits();
        ConnectionLimits::Bounds bounds = limits.bounds();
        bounds.maxConnections = 4;
        limits.setBounds(bounds);
        const QByteArray halfHead = "GET /quorvantel/api/getCountries HTTP/1.1\r\n";

        RawClient reader(m_backend->httpPort(), kSmallReceiveBuffer);
        reader.send(get("large.png"));
        reader.pump(1);
        QTRY_COMPARE(m_backend->journal().size(), 1);
        // Two heads under way, `late` now the one longest without a byte, then an idle connection
        // that moved a byte last of all.
        const auto settle = [] { QTest::qWait(50); }; // the backend takes what was sent, at the time set
        RawClient early(m_backend->httpPort());
        early.send(halfHead);
        early.pump();
        settle();
        m_now += 100;
        RawClient late(m_backend->httpPort());
        late.send(halfHead);
        late.pump();
        settle();
        m_now += 100;
        early.send("Host: 127.0.0.1\r\n");
        early.pump();
        settle();
        m_now += 100;
        RawClient idle(m_backend->httpPort());
        idle.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&idle}, [&] { return wholeAnswers(idle.received()).size() == 1; }));
        settle();
        m_now += 100;
        QCOMPARE(limits.connectionCount(), qsizetype(4));

        // Room comes from the idle connection (and from each newcomer once it is idle), then from the
        // head longest without a byte.
        std::vector<std::unique_ptr<RawClient>> newcomers;
        const auto newcomerIsAnswered = [&] {
            newcomers.push_back(std::make_unique<RawClient>(m_backend->httpPort()));
            RawClient *newcomer = newcomers.back().get();
            newcomer->send(get("api/getCountries"));
            const bool answered = pumpUntil({newcomer}, [&] { return !newcomer->received().isEmpty() || newcomer->ended(); });
            return answered && wholeAnswers(newcomer->received()) == QList<int>{200};
        };
        QVERIFY(newcomerIsAnswered());
        QVERIFY(pumpUntil({&idle}, [&] { return idle.ended(); }));
        QVERIFY(newcomerIsAnswered());
        QVERIFY(pumpUntil({newcomers.front().get()}, [&] { return newcomers.front()->ended(); }));
        m_now += 100;
        newcomers.back()->send(halfHead); // no longer idle
        newcomers.back()->pump();
        settle();
        QVERIFY(newcomerIsAnswered());
        QVERIFY(pumpUntil({&late}, [&] { return late.ended(); }));
        early.pump();
        QVERIFY(!early.ended());

        // With room for one, only the reader is held: it takes its answer, so a newcomer is closed at
        // once, until it has taken nothing for a while.
        bounds.maxConnections = 1;
        limits.setBounds(bounds);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!newcomerIsAnswered());
        QCOMPARE(limits.connectionCount(), qsizetype(1));
        reader.pump(1);
        QVERIFY(!reader.ended());
        m_now += bounds.stalledAfterMs + 1000;
        QVERIFY(newcomerIsAnswered());
        QVERIFY(pumpUntil({&reader}, [&] { return reader.ended(); }));
    }

    // Room is made from what the connections' order says only after a look: an answer whose client
    // took bytes since the sweep last looked moves back, and the next one that took nothing goes.
    void aClientThatTookBytesSinceTheLastLookKeepsItsPlace()
    {
        // Small enough that the system holds all of it: what the client takes shows only to a look.
        writePicture("medium.png", 192 * 1024);
        useTestClock();
        ConnectionLimits &limits = m_backend->connectionLimits();
        ConnectionLimits::Bounds bounds = limits.bounds();
        bounds.maxConnections = 2;
        limits.setBounds(bounds);

        RawClient taking(m_backend->httpPort(), kSmallReceiveBuffer);
        taking.send(get("medium.png"));
        taking.pump(1);
        QTRY_COMPARE(m_backend->journal().size(), 1);
        settleAt(m_now);
        m_now += 100;
        RawClient stalled(m_backend->httpPort(), kSmallReceiveBuffer);
        stalled.send(get("medium.png"));
        stalled.pump(1);
        QTRY_COMPARE(m_backend->journal().size(), 2);
        settleAt(m_now);
        // Both have taken nothing past the stall time, as the sweep sees; then one takes some, with
        // no sweep between (no event is handled while the system passes it on).
        m_now += bounds.stalledAfterMs + 1000;
        settleAt(m_now);
        taking.pump(32 * 1024);
        QThread::msleep(100);

        RawClient newcomer(m_backend->httpPort());
        newcomer.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&newcomer}, [&] { return wholeAnswers(newcomer.received()).size() == 1 || newcomer.ended(); }));
        QCOMPARE(wholeAnswers(newcomer.received()), QList<int>{200});
        QVERIFY(pumpUntil({&stalled}, [&] { return stalled.ended(); }));
        taking.pump(1);
        QVERIFY(!taking.ended());
    }

    // A connection let go in any way leaves no place behind in what making room or the bytes bound
    // choose from: each later choice takes a connection still held (a place left behind would be
    // taken first, and is read after its record was freed: the sanitizer build reports it).
    void connectionsLetGoAreNeverChosenAgain()
    {
        writePicture("large.png", 3 * 1024 * 1024);
        writePicture("medium.png", 1024 * 1024);
        useTestClock();
        ConnectionLimits &limits = m_backend->connectionLimits();
        ConnectionLimits::Bounds bounds = limits.bounds();
        bounds.headTimeoutMs = 1000;
        limits.setBounds(bounds);
        const QByteArray halfHead = "GET /quorvantel/api/getCountries HTTP/1.1\r\n";
        const auto answered = [](RawClient &client, int answers) {
            return pumpUntil({&client}, [&] { return wholeAnswers(client.received()).size() == answers || client.ended(); })
                && wholeAnswers(client.received()) == QList<int>(answers, 200);
        };
        const auto lowerHeldBoundUntilLetGo = [&](RawClient &reader) {
            reader.send(get("large.png") + get("large.png"));
            reader.pump(1);
            if (!QTest::qWaitFor([&] { return limits.heldBytes() > 1024 * 1024; }, 10000))
                return false;
            ConnectionLimits::Bounds lowered = bounds;
            lowered.maxHeldBytes = 1024 * 1024;
            limits.setBounds(lowered);
            const bool letGo = pumpUntil({&reader}, [&] { return reader.ended(); });
            limits.setBounds(bounds);
            return letGo;
        };

        // Let go by its client, idle; by the head timeout, a request under way; by the bytes bound,
        // an answer going out.
        {
            RawClient idle(m_backend->httpPort());
            idle.send(get("api/getCountries"));
            QVERIFY(answered(idle, 1));
        }
        QTRY_COMPARE(limits.connectionCount(), qsizetype(0));
        m_now += 100;
        RawClient late(m_backend->httpPort());
        late.send(halfHead);
        late.pump();
        QTRY_COMPARE(limits.connectionCount(), qsizetype(1));
        settleAt(m_now);
        m_now += bounds.headTimeoutMs + 100;
        limits.sweep();
        QVERIFY(pumpUntil({&late}, [&] { return late.ended(); }));
        RawClient greedy(m_backend->httpPort(), kSmallReceiveBuffer);
        QVERIFY(lowerHeldBoundUntilLetGo(greedy));
        QTRY_COMPARE(limits.connectionCount(), qsizetype(0));
        m_now += 100;

        // With room for one, each newcomer takes the place of the one held: idle, then with a
        // request under way, then with an answer it stopped taking.
        bounds.maxConnections = 1;
        limits.setBounds(bounds);
        auto held = std::make_unique<RawClient>(m_backend->httpPort(), kSmallReceiveBuffer);
        held->send(get("api/getCountries"));
        QVERIFY(answered(*held, 1));
        for (int step = 0; step < 3; ++step) {
            if (step == 1)
                held->send(halfHead);
            if (step == 2) {
                const qsizetype asked = m_backend->journal().size();
                held->send(get("medium.png"));
                held->pump(1);
                QTRY_COMPARE(m_backend->journal().size(), asked + 1);
            }
            held->pump(1);
            settleAt(m_now);
            m_now += step == 2 ? bounds.stalledAfterMs + 1000 : 100;
            auto newcomer = std::make_unique<RawClient>(m_backend->httpPort(), kSmallReceiveBuffer);
            newcomer->send(get("api/getCountries"));
            QVERIFY(answered(*newcomer, 1));
            RawClient *old = held.get();
            QVERIFY(pumpUntil({old}, [&] { return old->ended(); }));
            held = std::move(newcomer);
        }
        // The bytes bound lets go the one that holds bytes.
        QVERIFY(lowerHeldBoundUntilLetGo(*held));
        QCOMPARE(limits.heldBytes(), qint64(0));
        QTRY_COMPARE(limits.connectionCount(), qsizetype(0));
        RawClient regular(m_backend->httpPort());
        regular.send(get("api/getCountries"));
        QVERIFY(answered(regular, 1));
    }

    // A client that takes a large answer steadily gets it whole while connections past the bound are
    // opened, and while others ask and read nothing past the bound of what all hold together: they go
    // before it, the one that has gone longest without taking a byte first; once it stops taking, it
    // is the one that makes room.
    void aClientTakingItsAnswerSteadilyGetsItWhole()
    {
        writePicture("large.png", 6 * 1024 * 1024);
        writePicture("medium.png", 3 * 1024 * 1024);
        useTestClock();
        ConnectionLimits &limits = m_backend->connectionLimits();
        ConnectionLimits::Bounds bounds = limits.bounds();
        bounds.maxConnections = 8;
        // Past it from the second greedy client on, never while the steady one is the stalest.
        bounds.maxHeldBytes = 9728 * 1024;
        limits.setBounds(bounds);

        RawClient steady(m_backend->httpPort(), kSmallReceiveBuffer);
        steady.send(get("large.png"));
        steady.pump(1);
        QTRY_COMPARE(m_backend->journal().size(), 1);
        // Takes more than the system held for it at the last move of the clock, so the backend has
        // written to it since.
        const auto takeSome = [&] {
            const qsizetype target = steady.received().size() + 1024 * 1024;
            return pumpUntil({&steady}, [&] { return steady.received().size() >= target || steady.ended(); });
        };

        std::vector<std::unique_ptr<RawClient>> silent;
        std::vector<std::unique_ptr<RawClient>> greedy;
        for (int i = 0; i < 4; ++i) {
            // Idle connections past the connection bound.
            for (int j = 0; j < 4; ++j)
                silent.push_back(std::make_unique<RawClient>(m_backend->httpPort()));
            m_now += 1000;
            QVERIFY(takeSome());
            m_now += 1000;
            // A client that asks and reads nothing, past the bound of held bytes from the third on.
            greedy.push_back(std::make_unique<RawClient>(m_backend->httpPort(), kSmallReceiveBuffer));
            greedy.back()->send(get("medium.png"));
            greedy.back()->pump(1);
            QTRY_COMPARE(m_backend->journal().size(), qsizetype(2 + i));
            settleAt(m_now);
            QVERIFY(limits.heldBytes() <= bounds.maxHeldBytes);
        }
        // The first greedy clients went, the oldest first; the last are held.
        QVERIFY(pumpUntil({greedy.at(0).get()}, [&] { return greedy.at(0)->ended(); }));
        greedy.back()->pump(1);
        QVERIFY(!greedy.back()->ended());
        QVERIFY(pumpUntil({&steady}, [&] { return wholeAnswers(steady.received()).size() == 1 || steady.ended(); }, 30000));
        QCOMPARE(wholeAnswers(steady.received()), QList<int>{200});
    }

    // A connection the bound of held bytes lets go is forgotten at once, even the one whose bytes
    // just went out: nothing of it is used after (the sanitizer build reads every step).
    void aConnectionLetGoIsNotUsedAfter()
    {
        writePicture("large.png", 3 * 1024 * 1024);
        ConnectionLimits &limits = m_backend->connectionLimits();
        RawClient reader(m_backend->httpPort(), kSmallReceiveBuffer);
        reader.send(get("large.png") + get("large.png"));
        reader.pump(1);
        QTRY_VERIFY(limits.heldBytes() > 1024 * 1024);
        // The bound drops below what it holds: the next bytes it takes pass the bound.
        ConnectionLimits::Bounds bounds = limits.bounds();
        bounds.maxHeldBytes = 1024 * 1024;
        limits.setBounds(bounds);
        QVERIFY(pumpUntil({&reader}, [&] { return reader.ended(); }));
        QCOMPARE(limits.heldBytes(), qint64(0));
        QTRY_COMPARE(limits.connectionCount(), qsizetype(0));
        RawClient regular(m_backend->httpPort());
        regular.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&regular}, [&] { return wholeAnswers(regular.received()).size() == 1; }));
    }

    // With no descriptor free, a failed accept is tried again a little later, not at once in a loop,
    // and connections that waited meanwhile are taken once a descriptor is free.
    void failedAcceptsAreTriedAgainLater()
    {
        const ConnectionLimits &limits = m_backend->connectionLimits();
        std::vector<std::unique_ptr<RawClient>> waiting;
        for (int i = 0; i < 3; ++i) {
            waiting.push_back(std::make_unique<RawClient>(m_backend->httpPort()));
            QVERIFY(waiting.back()->isOpen()); // the system's queue took it; the backend has not yet
            waiting.back()->send(get("api/getCountries"));
            waiting.back()->pump();
        }
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
        const int lowestFree = lowestFreeDescriptor();
        QVERIFY(lowestFree >= 0);
        rlimit none = saved;
        none.rlim_cur = rlim_t(lowestFree);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &none) == 0);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1000);
        const qint64 failed = limits.failedAccepts();
        const qint64 elapsed = clock.elapsed();
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &saved) == 0);
        // About one try per retry interval; a loop would make thousands.
        QVERIFY2(failed >= 1 && failed <= elapsed / ConnectionLimits::kAcceptRetryMs + 2,
                 qPrintable(QStringLiteral("%1 failed accepts in %2 ms").arg(failed).arg(elapsed)));
        for (const auto &client : waiting) {
            RawClient *waiter = client.get();
            QVERIFY(pumpUntil({waiter}, [&] { return wholeAnswers(waiter->received()).size() == 1 || waiter->ended(); }));
            QCOMPARE(wholeAnswers(waiter->received()), QList<int>{200});
        }
    }

    // The program under a low open-files limit, with more connections than it allows each holding
    // half a head: a request that behaves is still answered.
    void theProgramAnswersPastItsOpenFilesLimit()
    {
        constexpr rlim_t kOpenFiles = 256;
        QProcess program;
        program.setChildProcessModifier([] {
            const rlimit limit{kOpenFiles, kOpenFiles};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        backendprocess::start(program);
        if (QTest::currentTestFailed())
            return;
        const QByteArray line = program.readLine().trimmed();
        const quint16 port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
        QVERIFY(port != 0);

        std::vector<std::unique_ptr<RawClient>> holders;
        for (rlim_t i = 0; i < kOpenFiles + 40; ++i) {
            holders.push_back(std::make_unique<RawClient>(port));
            QVERIFY(holders.back()->isOpen()); // a backend that takes no more connections fails here
            holders.back()->send("GET /quorvantel/api/getCountries HTTP/1.1\r\n");
            holders.back()->pump();
        }
        idle(500);
        RawClient regular(port);
        regular.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&regular}, [&] { return wholeAnswers(regular.received()).size() == 1; }));
        QCOMPARE(wholeAnswers(regular.received()), QList<int>{200});
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }

private:
    // An uncompressed PNG of about the size, in the served folder.
    void writePicture(const QString &name, qint64 bytes)
    {
        const int side = int(std::sqrt(double(bytes) / 3));
        QImage picture(side, side, QImage::Format_RGB888);
        picture.fill(QColor(40, 120, 200));
        QImageWriter writer(QDir(m_pictures.path()).filePath(name), "png");
        writer.setCompression(0);
        QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
    }

    // The connections' limits read the time the test sets.
    void useTestClock()
    {
        m_backend->connectionLimits().setClock([this] { return m_now; });
    }

    // Lets what was sent reach the clients and their acknowledgements come back (the system may
    // hold one back a little), and has the limits look at it, before the test clock moves on: what
    // the clients took is then seen at this time, not at a later one.
    void settleAt(qint64 now)
    {
        QTest::qWait(250);
        QCOMPARE(m_now, now);
        m_backend->connectionLimits().sweep();
    }

    QTemporaryDir m_pictures;
    std::unique_ptr<LocalBackend> m_backend;
    qint64 m_now = 1000000;
};

QTEST_GUILESS_MAIN(ConnectionLimitsTest)
#include "tst_connectionlimits.moc"
