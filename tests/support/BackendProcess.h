#pragma once
// The local backend program as its own process, as scripts and local runs start it: for suites
// that check the program itself rather than the backend linked into the test.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace backendprocess {

// Starts the program built beside the suites on free HTTP and live-channel ports and waits until
// its first line (the HTTP address) can be read. A failed check fails the current test: the caller
// goes on only while !QTest::currentTestFailed().
inline void start(QProcess &process)
{
    const QString program = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../tools/local-backend/quorvantel-local-backend");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

    process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--ws-port"),
                            QStringLiteral("0")});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
}

} // namespace backendprocess
