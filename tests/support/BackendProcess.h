#pragma once
// The local backend program as its own process, as scripts and local runs start it: for suites
// that check the program itself rather than the backend linked into the test.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/resource.h>

namespace backendprocess {

inline QString program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/local-backend/quorvantel-local-backend");
}

// The program's arguments: free HTTP and live-channel ports, the state in dataDir.
inline QStringList arguments(const QString &dataDir)
{
    return {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--ws-port"), QStringLiteral("0"),
            QStringLiteral("--data"), dataDir};
}

// Starts the program built beside the suites on free HTTP and live-channel ports, with its state
// in dataDir (none: a fresh temporary folder, removed with the process object), and waits until
// its first line (the HTTP address) can be read. A failed check fails the current test: the caller
// goes on only while !QTest::currentTestFailed().
inline void start(QProcess &process, const QString &dataDir = QString())
{
    QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program()));
    QString folder = dataDir;
    if (folder.isEmpty()) {
        auto *temporary = new QTemporaryDir;
        QObject::connect(&process, &QObject::destroyed, [temporary] { delete temporary; });
        folder = temporary->path();
    }
    process.start(program(), arguments(folder));
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
}

// Where the started program answers: HTTP, and the live channel.
struct Addresses
{
    QUrl base;
    QUrl live;
};

// Starts the program as start() does, under an open-files limit when one is given (0: the test's
// own), and reads the addresses it prints (the live channel's on standard error).
inline Addresses startWithAddresses(QProcess &process, rlim_t openFiles = 0)
{
    if (openFiles > 0) {
        process.setChildProcessModifier([openFiles] {
            const rlimit limit{openFiles, openFiles};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    start(process);
    if (QTest::currentTestFailed())
        return {};
    const QString httpLine = QString::fromUtf8(process.readLine()).trimmed();
    const QUrl base(httpLine.mid(httpLine.indexOf(QLatin1String("http"))));
    QString wsLine;
    [[maybe_unused]] const bool told = QTest::qWaitFor(
        [&] { return (wsLine += QString::fromUtf8(process.readAllStandardError())).contains(QLatin1Char('\n')); },
        10000);
    return {base, QUrl(wsLine.mid(wsLine.indexOf(QLatin1String("ws://"))).trimmed())};
}

} // namespace backendprocess
