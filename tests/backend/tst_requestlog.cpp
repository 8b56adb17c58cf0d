// The request log of a backend left running: turned over at its size bound while requests come in,
// keeping itself and one older file, and losing no line at a turn; a turn that cannot open the log
// again does not end the logging, and one that can neither rename nor remove it keeps the bound.
#include "LocalBackend.h"
#include "RequestLog.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

QList<QByteArray> linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The number a line's path ends in ("GET /quorvantel/numbered/17 -> 404"); -1 for another line.
int numberOf(const QByteArray &line)
{
    static const QRegularExpression numbered(QStringLiteral(" GET /quorvantel/numbered/(\\d+) -> 404$"));
    const QRegularExpressionMatch match = numbered.match(QString::fromUtf8(line));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Logs a numbered request as the backend would.
void writeNumbered(RequestLog &log, int number)
{
    ReceivedRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/quorvantel/numbered/%1").arg(number);
    log.write(request, 404);
}

} // namespace

class TestRequestLog : public QObject
{
    Q_OBJECT

private slots:
    void turnsOverWhileRunning();
    void logsAgainOnceTheLogOpens();
    void keepsItsBoundInAFolderThatCannotBeWritten();
};

void TestRequestLog::turnsOverWhileRunning()
{
    LocalBackend backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    constexpr qint64 kBound = 2048;
    backend.requestLog().setSizeLimit(kBound);

    // Numbered requests on one connection, sent ahead of their answers: enough for several turns.
    constexpr int kRequests = 300;
    QByteArray requests;
    for (int i = 0; i < kRequests; ++i)
        requests += "GET /quorvantel/numbered/" + QByteArray::number(i) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), backend.httpPort());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(requests);
    QByteArray answers;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        answers += socket.readAll();
        if (answers.count("HTTP/1.1 404") == kRequests)
            loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(answers.count("HTTP/1.1 404"), kRequests);

    const QDir folder(backend.state().folder());
    const QString log = folder.filePath(LocalBackend::requestLogName());
    QVERIFY2(QFileInfo(log).size() <= kBound, qPrintable(QString::number(QFileInfo(log).size())));
    QVERIFY(QFileInfo(log + QStringLiteral(".1")).size() <= kBound);
    QCOMPARE(folder.entryList({LocalBackend::requestLogName() + QLatin1Char('*')}, QDir::Files),
             QStringList({LocalBackend::requestLogName(), LocalBackend::requestLogName() + QStringLiteral(".1")}));

    // The older file then the log hold the newest requests in order, without a gap, the last one
    // in the log.
    const QList<QByteArray> lines = linesOf(log + QStringLiteral(".1")) + linesOf(log);
    QVERIFY(lines.size() > 10);
    QCOMPARE(numberOf(linesOf(log).last()), kRequests - 1);
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(numberOf(lines.at(i)), int(kRequests - lines.size() + i));
}

// The log's folder is gone at a turn, so neither the rename nor the new log works (whatever the
// permissions); once the folder is back, the next line opens the log again. One warning meanwhile.
void TestRequestLog::logsAgainOnceTheLogOpens()
{
    QTemporaryDir top;
    const QString folder = QDir(top.path()).filePath(QStringLiteral("data"));
    RequestLog log;
    QVERIFY(top.isValid() && QDir().mkpath(folder) && log.open(folder));
    const auto write = [&log](int number) { writeNumbered(log, number); };
    write(0);
    const QString path = QDir(folder).filePath(RequestLog::fileName());
    log.setSizeLimit(QFileInfo(path).size() * 5 / 2); // two lines of the same length fit
    write(1);

    QVERIFY(QDir(folder).removeRecursively());
    const QRegularExpression warning(QStringLiteral("cannot write the request log"));
    QTest::ignoreMessage(QtWarningMsg, warning);
    QTest::failOnWarning(warning);
    write(2); // the turn fails
    write(3); // and the log still cannot open

    QVERIFY(QDir().mkpath(folder));
    write(4);
    write(5);
    const QList<QByteArray> lines = linesOf(path);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(numberOf(lines.at(0)), 4);
    QCOMPARE(numberOf(lines.at(1)), 5);
}

// The log's folder cannot be written, the log itself can: at each turn neither the rename nor the
// removal works. The log stays within its bound, holding the newest lines, with a warning at each turn.
// Root may write any folder, so a root run writes the log as nobody.
void TestRequestLog::keepsItsBoundInAFolderThatCannotBeWritten()
{
    QTemporaryDir top;
    const QString folder = QDir(top.path()).filePath(QStringLiteral("data"));
    RequestLog log;
    QVERIFY(top.isValid() && QDir().mkpath(folder) && log.open(folder));
    const QString path = QDir(folder).filePath(RequestLog::fileName());
    const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    const QFileDevice::Permissions readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(path, everyone));
    QVERIFY(QFile::setPermissions(folder, readOnlyFolder));
    QVERIFY(QFile::setPermissions(top.path(), readOnlyFolder | QFileDevice::WriteOwner));
    const bool asNobody = ::geteuid() == 0;
    if (asNobody)
        QVERIFY(::seteuid(65534) == 0);
    const auto restore = qScopeGuard([asNobody, folder] {
        if (asNobody)
            QVERIFY(::seteuid(0) == 0);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });

    const auto write = [&log](int number) { writeNumbered(log, number); };
    write(0);
    const qint64 bound = QFileInfo(path).size() * 5 / 2; // two lines of the same length fit
    log.setSizeLimit(bound);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot turn the request log .* over")));
    write(1);
    write(2); // the first turn
    constexpr int kLines = 20;
    for (int i = 3; i < kLines; ++i) {
        if (i % 2 == 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot turn the request log")));
        write(i);
    }
    QVERIFY2(QFileInfo(path).size() <= bound, qPrintable(QString::number(QFileInfo(path).size())));
    const QList<QByteArray> lines = linesOf(path);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(numberOf(lines.at(0)), kLines - 2);
    QCOMPARE(numberOf(lines.at(1)), kLines - 1);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{RequestLog::fileName()});
}

QTEST_GUILESS_MAIN(TestRequestLog)
#include "tst_requestlog.moc"
