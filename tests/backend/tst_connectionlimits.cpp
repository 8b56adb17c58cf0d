// The local backend's HTTP connections under clients that send far ahead, read slowly or not at
// all, never finish a head, or come in numbers: what the backend holds stays bounded, and a client
// that behaves is served. The bounds are shrunk where the real ones would take too long.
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

#include <cmath>
#include <memory>
#include <vector>

#include <sys/resource.h>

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
        ConnectionLimits::Bounds bounds = m_backend->connectionLimits().bounds();
        bounds.sendTimeoutMs = 300;
        m_backend->connectionLimits().setBounds(bounds);

        RawClient stalled(m_backend->httpPort(), kSmallReceiveBuffer);
        RawClient slow(m_backend->httpPort(), kSmallReceiveBuffer);
        stalled.send(get("medium.png"));
        slow.send(get("medium.png"));
        stalled.pump(1);
        slow.pump(1);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(QTest::qWaitFor([&] {
            slow.pump(32 * 1024);
            QTest::qWait(50);
            return wholeAnswers(slow.received()).size() == 1 || slow.ended();
        }, 60000));
        QVERIFY2(clock.elapsed() > 2 * bounds.sendTimeoutMs, "the slow client read too fast to show anything");
        QCOMPARE(wholeAnswers(slow.received()), QList<int>{200});
        QVERIFY(pumpUntil({&stalled}, [&] { return stalled.ended(); }, 100));
        QVERIFY(wholeAnswers(stalled.received()).isEmpty());
    }

    // A head that is not whole within the head timeout closes its connection; a connection that
    // sends nothing between requests is not timed.
    void aHeadThatIsNotWholeInTimeIsClosed()
    {
        ConnectionLimits::Bounds bounds = m_backend->connectionLimits().bounds();
        bounds.headTimeoutMs = 300;
        m_backend->connectionLimits().setBounds(bounds);

        RawClient dawdler(m_backend->httpPort());
        RawClient between(m_backend->httpPort());
        dawdler.send("GET /quorvantel/api/getCountries HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        between.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&dawdler, &between}, [&] { return wholeAnswers(between.received()).size() == 1; }));
        QVERIFY(pumpUntil({&dawdler, &between}, [&] { return dawdler.ended(); }, 5000));
        idle(4 * bounds.headTimeoutMs);
        between.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&between}, [&] { return wholeAnswers(between.received()).size() == 2 || between.ended(); }));
        QCOMPARE(wholeAnswers(between.received()), (QList<int>{200, 200}));
    }

    // At the bound of connections a new one takes the place of the one that has gone longest without
    // sending a whole request: a client that behaves is served, one that only holds a place goes.
    void pastTheBoundTheStalestConnectionMakesRoom()
    {
        ConnectionLimits::Bounds bounds = m_backend->connectionLimits().bounds();
        bounds.maxConnections = 4;
        m_backend->connectionLimits().setBounds(bounds);

        std::vector<std::unique_ptr<RawClient>> holders;
        for (int i = 0; i < 3; ++i) {
            holders.push_back(std::make_unique<RawClient>(m_backend->httpPort()));
            holders.back()->send("GET /quorvantel/api/getCountries HTTP/1.1\r\n");
            holders.back()->pump();
            QTRY_COMPARE(m_backend->connectionLimits().connectionCount(), qsizetype(i + 1));
        }
        RawClient regular(m_backend->httpPort());
        regular.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&regular}, [&] { return wholeAnswers(regular.received()).size() == 1; }));

        std::vector<std::unique_ptr<RawClient>> newcomers;
        for (int i = 0; i < 3; ++i) {
            newcomers.push_back(std::make_unique<RawClient>(m_backend->httpPort()));
            RawClient &newcomer = *newcomers.back();
            newcomer.send(get("api/getCountries"));
            QVERIFY(pumpUntil({&newcomer}, [&] { return wholeAnswers(newcomer.received()).size() == 1; }));
            QVERIFY(pumpUntil({holders.at(size_t(i)).get()}, [&] { return holders.at(size_t(i))->ended(); }, 5000));
            QVERIFY(m_backend->connectionLimits().connectionCount() <= bounds.maxConnections);
        }
        regular.send(get("api/getCountries"));
        QVERIFY(pumpUntil({&regular}, [&] { return wholeAnswers(regular.received()).size() == 2 || regular.ended(); }));
        QCOMPARE(wholeAnswers(regular.received()), (QList<int>{200, 200}));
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

    QTemporaryDir m_pictures;
    std::unique_ptr<LocalBackend> m_backend;
};

QTEST_GUILESS_MAIN(ConnectionLimitsTest)
#include "tst_connectionlimits.moc"
