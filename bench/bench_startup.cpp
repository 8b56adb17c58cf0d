// Start-up: time from process start to the first frame of the first screen, next to an empty Qt
// Widgets window of the same size, in the same run: once with nothing stored (the first screen of a
// new user), once with a stored session (the home screen; its tokens are read from the keyring
// meanwhile, on the secure store's own thread, and need not be in for the first frame). The
// parent runs each child many times and prints the medians and their ratio. All children are this
// binary, so they load the same libraries and differ only in what they do before their first frame;
// the two starts of a row run by turns, on one processor.
// The whole run happens in a private D-Bus session with a keyring of its own.
#include "BenchChild.h"
#include "ByTurns.h"
#include "OneProcessor.h"
#include "PrivateKeyring.h"
#include "app/AppDelegate.h"
#include "composition/MainStoryboard.h"
#include "core/store/StoreManager.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>
#include <cstdio>

namespace {

// At the first paint, reports the time since the parent started this process (the parent passes
// its clock reading) and ends at once, so tear-down is not counted.
class FirstFrame : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const qint64 spawned = qEnvironmentVariable("QV_BENCH_SPAWNED_NS").toLongLong();
            std::printf("%lld\n", qint64(benchtable::monotonicNs()) - spawned);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

int runEmptyWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(platform::Window::kPortraitSize);
    FirstFrame watcher;
    app.installEventFilter(&watcher);
    window.show();
    return app.exec();
}

int runApplication(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvantel"));
    QApplication::setApplicationName(QStringLiteral("Quorvantel"));
    registerMainStoryboard();
    FirstFrame watcher;
    platform::Application &application = platform::Application::shared();
    application.launch(new AppDelegate, QVariantMap(), false);
    // The first screen's views cover the window, so the first paint is theirs.
    app.installEventFilter(&watcher);
    application.window()->show();
    return app.exec();
}

// Stores a signed-in session as a sign-in leaves it: the user record in the user defaults, the
// tokens in the keyring.
int storeSession(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvantel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvantel"));
    platform::UserDefaults::standard().setDictionary(
        QJsonObject{{"customer_id", "101"}, {"default_profile", "3"}, {"is_password_set", "1"}},
        QStringLiteral("userDetails"));
    platform::SecureStore::shared().setString(QStringLiteral("bench-access-token"), QStringLiteral("auth_key"));
    platform::SecureStore::shared().setString(QStringLiteral("bench-refresh-token"), QStringLiteral("refresh_token"));
    const bool kept = platform::UserDefaults::standard().synchronize()
                      && platform::SecureStore::shared().waitForPendingWrites() && platform::SecureStore::shared().isPersistent();
    std::printf("%s\n", kept ? "stored" : "not stored");
    return kept ? 0 : 1;
}

// Prints the first screen's class and whether the tokens came back from the keyring.
int describeFirstScreen(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvantel"));
    QApplication::setApplicationName(QStringLiteral("Quorvantel"));
    registerMainStoryboard();
    platform::Application &application = platform::Application::shared();
    application.launch(new AppDelegate, QVariantMap(), false);
    auto *navigation = qobject_cast<platform::NavigationController *>(application.window()->rootViewController());
    const QObject *first = navigation ? static_cast<QObject *>(navigation->topViewController())
                                      : static_cast<QObject *>(application.window()->rootViewController());
    // The tokens arrive from the keyring after the launch, in the event loop.
    StoreManager *store = StoreManager::shared();
    QElapsedTimer waited;
    waited.start();
    while (store->tokensLoading() && waited.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    std::printf("%s %s\n", first ? first->metaObject()->className() : "none",
                store->hasSessionTokens() ? "tokens" : "no-tokens");
    std::fflush(stdout);
    std::_Exit(0);
}

// Runs a child once and gives its output; empty when it failed.
QByteArray runOnce(const QString &program, const QString &mode, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, {mode});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode), child.readAllStandardError().constData());
        return QByteArray();
    }
    return child.readAllStandardOutput().trimmed();
}

// One child run: the time to its first frame in nanoseconds, or a negative number when it failed.
double timeToFirstFrameNs(const QString &program, const QString &mode, const QProcessEnvironment &environment)
{
    QProcess child;
    QProcessEnvironment childEnvironment = environment;
    childEnvironment.insert(QStringLiteral("QV_BENCH_SPAWNED_NS"), QString::number(qint64(benchtable::monotonicNs())));
    child.setProcessEnvironment(childEnvironment);
    child.start(program, {mode});
    child.waitForFinished(30000);
    bool ok = false;
    const double ns = child.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok || child.exitCode() != 0) {
        std::fprintf(stderr, "%s run failed: %s\n", qPrintable(mode), child.readAllStandardError().constData());
        return -1;
    }
    return ns;
}

struct Start
{
    QString mode;
    QProcessEnvironment environment;
};

// Runs the two starts by turns (see ByTurns.h), after a few of each to warm the file cache.
byturns::Ratio byTurns(const QString &program, const Start &measured, const Start &baseline)
{
    const auto run = [&program](const Start &start) {
        return byturns::timedByEach([&program, &start] { return timeToFirstFrameNs(program, start.mode, start.environment); });
    };
    byturns::Options options;
    options.warmUpPairs = 3;
    return byturns::measure(run(measured), run(baseline), options);
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--empty-window"))
        return runEmptyWindow(argc, argv);
    if (mode == QLatin1String("--application"))
        return runApplication(argc, argv);
    if (mode == QLatin1String("--store-session"))
        return storeSession(argc, argv);
    if (mode == QLatin1String("--first-screen"))
        return describeFirstScreen(argc, argv);

    // Before any thread or child starts, so that all of them run on it too.
    const benchprocessor::OneProcessor processor;
    if (processor.processor() < 0)
        return 1;
    QCoreApplication parent(argc, argv);
    if (!privatekeyring::inPrivateSession())
        return privatekeyring::runInPrivateSession();
    if (!privatekeyring::unlockKeyring())
        std::fprintf(stderr, "the private keyring did not start: the stored session cannot be measured\n");
    QTemporaryDir home;
    QProcessEnvironment environment = benchchild::isolatedEnvironment(home);
    // No backend: the start is measured, not the network.
    environment.insert(QStringLiteral("QUORVANTEL_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));

    const QString self = QCoreApplication::applicationFilePath();
    const Start emptyWindow{QStringLiteral("--empty-window"), environment};
    const Start firstUse{QStringLiteral("--application"), environment};
    byturns::row("start-up to first frame vs empty window", byTurns(self, firstUse, emptyWindow), 1e6, "ms", "<= 1.5");

    // The same start with a session stored by an earlier run: the home screen comes first.
    QTemporaryDir signedInHome;
    QProcessEnvironment signedIn = benchchild::isolatedEnvironment(signedInHome);
    signedIn.insert(QStringLiteral("QUORVANTEL_BACKEND_URL"), environment.value(QStringLiteral("QUORVANTEL_BACKEND_URL")));
    const QByteArray firstScreen = runOnce(self, QStringLiteral("--store-session"), signedIn) == "stored"
                                       ? runOnce(self, QStringLiteral("--first-screen"), signedIn)
                                       : QByteArray();
    if (firstScreen != "HomeVC tokens") {
        std::fprintf(stderr, "the stored session did not open the home screen with its tokens (%s)\n",
                     firstScreen.constData());
        return 1;
    }
    const Start storedSession{QStringLiteral("--application"), signedIn};
    byturns::row("start-up, stored session (home) vs empty", byTurns(self, storedSession, emptyWindow), 1e6, "ms",
                 "<= 1.5");
    return 0;
}
