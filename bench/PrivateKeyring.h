#pragma once
// A private D-Bus session with an unlocked keyring of its own, as scripts/test.sh sets up, for
// benchmarks that start the application with a stored session: the tokens they store go to this
// keyring, never the user's, and it is gone when the benchmark ends.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace privatekeyring {

inline bool inPrivateSession()
{
    return qEnvironmentVariableIsSet("QV_BENCH_PRIVATE_SESSION");
}

// Runs this binary again, with the same arguments, inside a D-Bus session of its own whose keyring
// keeps its files in a temporary folder; returns its exit status.
inline int runInPrivateSession()
{
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("run"));
    if (!home.isValid() || !QDir().mkpath(runtime)
        || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        std::fprintf(stderr, "cannot make a folder for the private keyring\n");
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QV_BENCH_PRIVATE_SESSION"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess session;
    session.setProcessEnvironment(environment);
    session.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments{QStringLiteral("--"), QCoreApplication::applicationFilePath()};
    arguments += QCoreApplication::arguments().mid(1);
    session.start(QStringLiteral("dbus-run-session"), arguments);
    if (!session.waitForStarted() || !session.waitForFinished(-1)) {
        std::fprintf(stderr, "dbus-run-session did not run: %s\n", qPrintable(session.errorString()));
        return 1;
    }
    return session.exitStatus() == QProcess::NormalExit ? session.exitCode() : 1;
}

// Inside the private session: starts its keyring, unlocked with a password only it ever gets.
inline bool unlockKeyring()
{
    QProcess daemon;
    daemon.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!daemon.waitForStarted())
        return false;
    daemon.write("quorvantel-bench-keyring");
    daemon.closeWriteChannel();
    return daemon.waitForFinished(20000) && daemon.exitCode() == 0;
}

} // namespace privatekeyring
