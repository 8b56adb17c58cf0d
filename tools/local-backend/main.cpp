// quorvantel-local-backend [--data dir] [--port N] [--ws-port N] [--fixture file] [--images dir]
#include "ConnectionLimits.h"
#include "LocalBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

// SIGTERM and SIGINT end the event loop from the loop itself, so the server shuts down normally.
bool quitOnTerminationSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &app] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

quint16 portOption(const QCommandLineParser &parser, const QString &name, bool *ok)
{
    const uint value = parser.value(name).toUInt(ok);
    *ok = *ok && value <= 65535;
    return quint16(value);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvantel-local-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvantel local backend on 127.0.0.1"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("HTTP port (0: any free port)."),
                      QStringLiteral("N"), QStringLiteral("8080")});
    parser.addOption({QStringLiteral("ws-port"),
                      QStringLiteral("Live channel (WebSocket) port (0: any free port)."),
                      QStringLiteral("N"), QStringLiteral("9913")});
    parser.addOption({QStringLiteral("data"),
                      QStringLiteral("Folder that keeps the state (its database, uploaded images and request log)."),
                      QStringLiteral("dir"),
                      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                          .filePath(QStringLiteral("quorvantel-local-backend"))});
    parser.addOption({QStringLiteral("fixture"),
                      QStringLiteral("JSON fixture that seeds a new database; it also gives the country list."),
                      QStringLiteral("file"), LocalBackend::defaultFixturePath()});
    parser.addOption({QStringLiteral("images"), QStringLiteral("Folder served under /quorvantel/."),
                      QStringLiteral("dir"), LocalBackend::defaultImagesDir()});
    parser.process(app);

    bool portOk = false;
    bool wsPortOk = false;
    const quint16 port = portOption(parser, QStringLiteral("port"), &portOk);
    const quint16 wsPort = portOption(parser, QStringLiteral("ws-port"), &wsPortOk);
    if (!portOk || !wsPortOk) {
        std::fprintf(stderr, "quorvantel-local-backend: a port must be a number from 0 to 65535\n");
        return 2;
    }

    QImageReader::setAllocationLimit(UploadedImages::allocationLimitMegabytes());
    // The connections it holds are bounded below the open-files limit: raised first, they may be more.
    ConnectionLimits::raiseOpenFilesLimit();
    LocalBackend backend(parser.value(QStringLiteral("data")), parser.value(QStringLiteral("fixture")));
    backend.setImagesDir(parser.value(QStringLiteral("images")));
    // Only tests that hold the backend in their own process read its journals; run on its own it
    // keeps no request once answered (requests.log has a line for each).
    backend.setJournalsKept(false);
    if (!backend.start(port, wsPort)) {
        std::fprintf(stderr, "quorvantel-local-backend: %s\n", qPrintable(backend.errorString()));
        return 1;
    }
    // A new data folder gets the demo connections and requests, so every list has rows to show.
    if (!backend.state().seedDemoDataIfNew())
        std::fprintf(stderr, "quorvantel-local-backend: cannot add the demo connections and requests\n");
    if (!quitOnTerminationSignals(app))
        std::fprintf(stderr, "quorvantel-local-backend: cannot watch for SIGTERM/SIGINT\n");

    std::printf("Quorvantel local backend: %s\n", qPrintable(backend.baseUrl().toString()));
    std::fflush(stdout);
    // Standard output keeps its one line, the HTTP address that scripts read.
    std::fprintf(stderr, "Live channel: %s\n", qPrintable(backend.webSocketUrl().toString()));
    return app.exec();
}
