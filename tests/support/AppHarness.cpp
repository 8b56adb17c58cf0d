/*
 * Runs the application inside a test process and brings it down between tests. initTestEnvironment
 * isolates names, standard paths, the keyring service and the location source, points user
 * defaults at a per-process temporary file and registers the storyboard, all before any launch.
 * launch builds an AppDelegate and waits for the stored session's tokens. terminate ends the
 * application and resets the shared stores, so the next launch begins from user defaults and the
 * secure store alone.
 */
#include "support/AppHarness.h"

#include "app/AppDelegate.h"
#include "composition/MainStoryboard.h"
#include "core/location/QmMapLocations.h"
#include "core/store/StoreManager.h"
#include "platform/ui/Application.h"
#include "platform/foundation/DebugLog.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

namespace harness {

namespace {
QTemporaryDir &stateFolder()
{
    // Created on the first call and kept until the process ends, so defaults.ini outlives every
    // launch and terminate cycle of the process.
    static QTemporaryDir folder;
    return folder;
}
} // namespace

void initTestEnvironment()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvantel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvantel"));
    // Qt's test mode sends the standard writable locations to test folders, away from a real
    // user's data.
    QStandardPaths::setTestModeEnabled(true);
    // One keyring entry set per test process: suites run in parallel and must not share tokens.
    qputenv("QUORVANTEL_SECURE_STORE_SERVICE",
            QStringLiteral("Quorvantel-test-%1").arg(QCoreApplication::applicationPid()).toUtf8());
    // The position is the built-in demo track, as the run command has it.
    if (qEnvironmentVariableIsEmpty("QUORVANTEL_LOCATION_SOURCE"))
        qputenv("QUORVANTEL_LOCATION_SOURCE", ":/location/demo-track.nmea");
    platform::UserDefaults::standard().resetForTesting(stateFolder().filePath(QStringLiteral("defaults.ini")));
    registerMainStoryboard();
}

AppDelegate *launch()
{
    // On the 15-second timeout only a warning is logged; the delegate is returned either way.
    AppDelegate *delegate = launchWhileTokensLoad();
    // A stored session's tokens come from the keyring after the launch; suites start from a
    // session that has them.
    if (!QTest::qWaitFor([] { return !StoreManager::shared()->tokensLoading(); }, 15000))
        qWarning("harness: the stored session's tokens did not arrive");
    return delegate;
}

AppDelegate *launchWhileTokensLoad()
{
    auto *delegate = new AppDelegate;
    platform::Application::shared().launch(delegate, QVariantMap(), false);
    return delegate;
}

void terminate()
{
    platform::Application::shared().terminate();
    // Objects the ended application released with deleteLater are destroyed here, before the
    // shared stores below are reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StoreManager::resetForTesting();
    QmMapLocations::resetForTesting();
    platform::UserNotificationCenter::current().resetForTesting();
    // Writes the defaults to their file so the next launch reads the same record.
    platform::UserDefaults::standard().synchronize();
    platform::SecureStore::shared().forgetMemoryForTesting();
}

void clearStoredState()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    for (const QString &key : {QStringLiteral("userDetails"), QStringLiteral("UserPersonalImage"),
                               QStringLiteral("UserBusinessImage"), QStringLiteral("devToken")})
        defaults.removeObjectForKey(key);
    defaults.synchronize();
    platform::SecureStore &secure = platform::SecureStore::shared();
    secure.setString(QString(), QStringLiteral("auth_key"));
    secure.setString(QString(), QStringLiteral("refresh_token"));
    // Blocks until both writes are done, so a launch right after does not find the old tokens.
    secure.waitForPendingWrites();
}

platform::ViewController *rootViewController()
{
    platform::Window *window = platform::Application::shared().window();
    return window ? window->rootViewController() : nullptr;
}

QString saveScreenshot(const QString &name)
{
    QString folder = qEnvironmentVariable("QV_TEST_OUTPUT");
    // Without QV_TEST_OUTPUT, a quorvantel-test-output folder under the system temporary folder is
    // used.
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("quorvantel-test-output"));
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    // With no window nothing is rendered, yet the path is still returned.
    if (platform::Window *window = platform::Application::shared().window())
        platform::renderToPng(window, file);
    return file;
}

LogCapture::LogCapture() : m_lines(std::make_shared<QStringList>())
{
    // The lambda holds its own copy of the shared pointer rather than this; the destructor removes
    // the listener by m_id.
    auto lines = m_lines;
    m_id = platform::DebugLog::addListener([lines](const QString &line) { lines->append(line); });
}

LogCapture::~LogCapture()
{
    platform::DebugLog::removeListener(m_id);
}

} // namespace harness
