#pragma once
// The local backend program as its own process, as scripts and local runs start it: for suites
// that check the program itself rather than the backend linked into the test.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace backendprocess
