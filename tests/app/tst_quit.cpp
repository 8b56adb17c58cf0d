// Quitting the application as a person does, in a process of its own: "Yes" on the alert that
// location access is denied, right after a sign-in whose tokens are still on their way to the
// secure store. The run ends in order: the tokens land, the persistent container is saved, and the
// process ends without a crash; a data folder that cannot hold the container costs no token.
#include "app/AppDelegate.h"
#include "composition/MainStoryboard.h"
#include "core/location/QmMapLocations.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/storage/SecureStore.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kScenarioVariable))
        return runScenario(argc, argv);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    QuitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quit.moc"
