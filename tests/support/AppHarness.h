#pragma once
// Runs the real application inside a test: fresh user defaults in a temporary folder, the real
// secure store, and launch/terminate as the platform would do them.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class AppDelegate;

namespace platform {
class ViewController;
}

namespace harness {

// Call once per test process (initTestCase): isolated settings and data folders.
void initTestEnvironment();

// A run of the application: launch() does what the program entry does and waits for a stored
// session's tokens to come in, terminate() what the platform does when the application ends; the
// next launch() is a new run with the same stored state (user defaults and secure store) and
// nothing else.
AppDelegate *launch();
// The launch alone, as the platform runs it: returns while a stored session's tokens may still be
// on their way from the keyring.
AppDelegate *launchWhileTokensLoad();
void terminate();

// Drops the stored state: user defaults and the secure store's entries.
void clearStoredState();

platform::ViewController *rootViewController();

// Saves a PNG of the window under the build folder's test-output, for a person to look at.
QString saveScreenshot(const QString &name);

// Collects every debug-log line while alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const { return *m_lines; }
    QString all() const { return m_lines->join(QLatin1Char('\n')); }

private:
    std::shared_ptr<QStringList> m_lines;
    int m_id;
};

} // namespace harness
