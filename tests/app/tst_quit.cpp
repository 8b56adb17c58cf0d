// Ending the application in a process of its own. Quitting as a person does: "Yes" on the alert
// that location access is denied, right after a sign-in whose tokens are still on their way to the
// secure store. The run ends in order: the tokens land, the persistent container is saved, and the
// process ends without a crash; a data folder that cannot hold the container costs no token.
// Losing the display: the display's server ends under a running application (on the landing screen,
// or signed in with the discoverable switch on), and Qt ends the process from inside the event
// loop. The process ends at once, reads no freed memory, and keeps what it had written.
#include "LocalBackend.h"
#include "app/AppDelegate.h"
#include "composition/MainStoryboard.h"
#include "core/location/QmMapLocations.h"
#include "home/HomeVC.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

const char *const kScenarioVariable = "QV_QUIT_SCENARIO";
const QString kAccess = QStringLiteral("access-at-quit");
const QString kRefresh = QStringLiteral("refresh-at-quit");

// The child process: the program entry's own run, with a sign-in's token writes and the denied
// alert's "Yes" tapped as soon as it shows.
int runScenario(int argc, char *argv[])
{
    registerMainStoryboard();
    return applicationMain(argc, argv, [] {
        auto *delegate = new AppDelegate;
        QTimer::singleShot(0, delegate, [] {
            SecureStore::shared().setString(kAccess, QStringLiteral("auth_key"));
            SecureStore::shared().setString(kRefresh, QStringLiteral("refresh_token"));
            QmMapLocations::sharedInstance()->LocationGettingPermission();
        });
        auto *tapper = new QTimer(delegate);
        QObject::connect(tapper, &QTimer::timeout, tapper, [] {
            for (AlertController *alert : AlertController::visibleAlerts())
                if (alert->title() == QLatin1String("Alert!"))
                    alert->tapAction(QStringLiteral("Yes"));
        });
        tapper->start(5);
        return delegate;
    });
}

const char *const kLostDisplayVariable = "QV_LOST_DISPLAY_SCENARIO";
const char *const kRecordVariable = "QV_LOST_DISPLAY_RECORD";
const char *const kAccessVariable = "QV_LOST_DISPLAY_ACCESS";
const char *const kRefreshVariable = "QV_LOST_DISPLAY_REFRESH";
const QString kLanding = QStringLiteral("landing screen, display lost");
const QString kDiscoverable = QStringLiteral("signed in, discoverable, display lost");
// Qt's own end when the display goes, without the display: exit() from inside the run, right
// after the writes, before any of them is on storage.
const QString kExitAfterWrites = QStringLiteral("signed in, discoverable, exit() right after writes");
const QString kMarkerKey = QStringLiteral("lostDisplayMarker");
const QString kMarker = QStringLiteral("written before the display went");
const QString kDemoCustomer = QStringLiteral("101");

// Signed in, the home screen's switch turns discoverable on and the live channel opens.
bool discoverableAndConnected()
{
    auto *navigation = qobject_cast<NavigationController *>(Application::shared().window()->rootViewController());
    auto *home = navigation ? qobject_cast<HomeVC *>(navigation->topViewController()) : nullptr;
    if (!home || !home->switch_controll->isVisible())
        return false;
    if (!home->switch_controll->isOn())
        QTest::mouseClick(home->switch_controll, Qt::LeftButton);
    return AppDelegate::shared()->isSocketConnected;
}

// The child process of a lost display: the program entry's own run on the parent's display. Once
// the window shows (and, signed in, the live channel is open), it writes a value to the secure
// store and one to the user defaults, and says "ready"; the parent then ends the display (or the
// child ends itself at once, as Qt does when the display goes).
int runLostDisplayScenario(int argc, char *argv[])
{
    const QString scenario = qEnvironmentVariable(kLostDisplayVariable);
    const bool signedIn = scenario != kLanding;
    const bool exitAfterWrites = scenario == kExitAfterWrites;
    registerMainStoryboard();
    return applicationMain(argc, argv, [signedIn, exitAfterWrites] {
        if (signedIn) {
            UserDefaults::standard().setDictionary(
                QJsonDocument::fromJson(qgetenv(kRecordVariable)).object(), QStringLiteral("userDetails"));
            SecureStore::shared().setString(qEnvironmentVariable(kAccessVariable), QStringLiteral("auth_key"));
            SecureStore::shared().setString(qEnvironmentVariable(kRefreshVariable), QStringLiteral("refresh_token"));
        }
        auto *delegate = new AppDelegate;
        auto *watch = new QTimer(delegate);
        QObject::connect(watch, &QTimer::timeout, watch, [watch, signedIn, exitAfterWrites] {
            Window *window = Application::shared().window();
            if (!window || !window->isVisible() || (signedIn && !discoverableAndConnected()))
                return;
            watch->stop();
            // The second write goes out only once the main thread has taken the first one's answer.
            SecureStore::shared().setString(QStringLiteral("only the first write"), kMarkerKey);
            SecureStore::shared().setString(kMarker, kMarkerKey);
            UserDefaults::standard().setString(kMarker, kMarkerKey);
            std::printf("ready\n");
            std::fflush(stdout);
            if (exitAfterWrites)
                std::exit(1);
        });
        watch->start(20);
        return delegate;
    });
}

// A virtual display of the test's own, on a free display number.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"),
                                                 QStringLiteral("1024x900x24")});
        if (m_server.waitForStarted() && QTest::qWaitFor([this] { return m_server.canReadLine(); }, 15000))
            m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine()).trimmed();
    }
    ~VirtualDisplay() { end(); }
    // ":N", or empty when the server did not start.
    QString name() const { return m_name; }
    void end()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

private:
    QProcess m_server;
    QString m_name;
};

} // namespace

class QuitTest : public QObject
{
    Q_OBJECT

private slots:
    void yesOnTheDeniedAlertQuitsInOrder_data()
    {
        QTest::addColumn<bool>("dataFolderUsable");
        QTest::newRow("usable data folder") << true;
        QTest::newRow("data folder that cannot be made") << false;
    }
    void yesOnTheDeniedAlertQuitsInOrder()
    {
        QFETCH(bool, dataFolderUsable);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString dataHome = home.filePath("data");
        if (!dataFolderUsable) {
            // A file where the data folder should be: nothing can be made under it.
            QFile blocker(dataHome);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const QString service = QStringLiteral("Quorvantel-quit-%1-%2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(dataFolderUsable ? "usable" : "unusable");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kScenarioVariable, "1");
        environment.insert("QV_LOCATION_ACCESS", "denied");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_DATA_HOME", dataHome);
        environment.insert("QUORVANTEL_SECURE_STORE_SERVICE", service);
        // Nothing answers here: the landing screen's country fetch fails quietly.
        environment.insert("QUORVANTEL_BACKEND_URL", "http://127.0.0.1:9");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForFinished(30000), "the application did not quit");

        QCOMPARE(child.exitStatus(), QProcess::NormalExit); // no crash on the way out
        // A container that cannot be made ends the run at once, with a failure status.
        QCOMPARE(child.exitCode(), dataFolderUsable ? 0 : EXIT_FAILURE);
        if (dataFolderUsable)
            QVERIFY(QFileInfo::exists(dataHome + "/Quorvantel/Quorvantel/Quorvantel.sqlite"));

        // The next start finds the session the sign-in stored.
        qputenv("QUORVANTEL_SECURE_STORE_SERVICE", service.toUtf8());
        SecureStore &store = SecureStore::shared();
        store.forgetMemoryForTesting();
        QVERIFY(store.load({"auth_key", "refresh_token"}, 5000));
        QCOMPARE(store.stringForKey("auth_key"), kAccess);
        QCOMPARE(store.stringForKey("refresh_token"), kRefresh);
        store.setString(QString(), "auth_key");
        store.setString(QString(), "refresh_token");
        QVERIFY(store.waitForPendingWrites());
    }

    void aLostDisplayEndsTheRunWithoutAFault_data()
    {
        QTest::addColumn<QString>("scenario");
        for (const QString &scenario : {kLanding, kDiscoverable, kExitAfterWrites})
            QTest::newRow(qPrintable(scenario)) << scenario;
    }
    void aLostDisplayEndsTheRunWithoutAFault()
    {
        QFETCH(QString, scenario);
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed (scripts/setup.sh installs it)");
        VirtualDisplay display;
        QVERIFY2(!display.name().isEmpty(), "the virtual display did not start");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString service =
            QStringLiteral("Quorvantel-lost-display-%1-%2").arg(QCoreApplication::applicationPid()).arg(QTest::currentDataTag());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kLostDisplayVariable, scenario);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display.name());
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
        environment.insert("QUORVANTEL_SECURE_STORE_SERVICE", service);
        environment.insert("QUORVANTEL_LOCATION_SOURCE", ":/location/demo-track.nmea");
        // A sanitizer's report ends the child with a status of its own, apart from Qt's 1.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":exitcode=86");
        environment.insert("UBSAN_OPTIONS", environment.value("UBSAN_OPTIONS") + ":exitcode=86");
        std::unique_ptr<LocalBackend> backend;
        if (scenario != kLanding) {
            backend = std::make_unique<LocalBackend>();
            QVERIFY2(backend->start(), qPrintable(backend->errorString()));
            const auto tokens = backend->issueTokens(kDemoCustomer);
            environment.insert("QUORVANTEL_BACKEND_URL", backend->baseUrl().toString());
            environment.insert("QUORVANTEL_WEBSOCKET_PORT", QString::number(backend->webSocketPort()));
            environment.insert(kRecordVariable, QString::fromUtf8(QJsonDocument(
                backend->state().accountById(kDemoCustomer)->record).toJson(QJsonDocument::Compact)));
            environment.insert(kAccessVariable, tokens.accessToken);
            environment.insert(kRefreshVariable, tokens.refreshToken);
        } else {
            // Nothing answers here: the landing screen's country fetch fails quietly.
            environment.insert("QUORVANTEL_BACKEND_URL", "http://127.0.0.1:9");
        }

        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QByteArray errors;
        QObject::connect(&child, &QProcess::readyReadStandardError, &child,
                         [&] { errors += child.readAllStandardError(); });
        // Generous: the sanitizer build beside other suites is slow to start and to sign on.
        const bool ready = QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 60000);
        QVERIFY2(ready && child.readLine().trimmed() == "ready", errors.constData());

        if (scenario != kExitAfterWrites)
            display.end();
        QVERIFY2(child.waitForFinished(10000), "the application did not end with its display");
        errors += child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.constData());
        QVERIFY2(child.exitCode() == 1, errors.constData()); // Qt's status for a display that broke
        QVERIFY2(!errors.contains("deleted directly"), errors.constData());
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());

        // What it wrote before the display went is kept.
        QSettings defaults(home.filePath("config/Quorvantel/Quorvantel.conf"), QSettings::NativeFormat);
        QCOMPARE(defaults.value(kMarkerKey).toString(), kMarker);
        qputenv("QUORVANTEL_SECURE_STORE_SERVICE", service.toUtf8());
        SecureStore &store = SecureStore::shared();
        store.forgetMemoryForTesting();
        QVERIFY(store.load({kMarkerKey}, 5000));
        QCOMPARE(store.stringForKey(kMarkerKey), kMarker);
        store.setString(QString(), kMarkerKey);
        QVERIFY(store.waitForPendingWrites());
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kScenarioVariable))
        return runScenario(argc, argv);
    if (qEnvironmentVariableIsSet(kLostDisplayVariable))
        return runLostDisplayScenario(argc, argv);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    QuitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quit.moc"
