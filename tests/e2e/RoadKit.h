#pragma once
// What the end-to-end road needs beside the application: the local backend program started as the
// run command starts it (its own process, a fresh data folder, the demo data and its demo
// connections), the SMS lines it prints on its terminal, and the moves a person makes through the
// window (go back, open the side menu, choose a country, type a one-time password). Every screen
// on the road is saved as a numbered picture.
#include "core/ui/SearchVC.h"
#include "app/AppDelegate.h"
#include "home/HomeVC.h"
#include "home/SliderVC.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/AppHarness.h"
#include "support/BackendProcess.h"
#include "support/ImagePickerDriver.h"
#include "support/PresentedScreen.h"
#include "support/TextFit.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace road {

// The pictures are numbered in the order of the road, so they read as the road in a file list.
inline int &pictureNumber()
{
    static int number = 0;
    return number;
}

inline QString nextPictureName(const QString &step)
{
    return QStringLiteral("e2e-%1-%2").arg(++pictureNumber(), 2, 10, QLatin1Char('0')).arg(step);
}

} // namespace road

// Saves the window as the next numbered picture of the road, and fails when any text on it does
// not fit its frame or lacks a glyph.
#define LOOK_AT(step)                                                                                  \
    do {                                                                                               \
        const QString lookedAt = road::nextPictureName(QString(step));                                 \
        QCoreApplication::sendPostedEvents(); /* pending layouts, as the next frame shows them */      \
        harness::saveScreenshot(lookedAt);                                                             \
        const QStringList faults = harness::textThatDoesNotFit(platform::Application::shared().window()); \
        QVERIFY2(faults.isEmpty(), qPrintable(lookedAt + QStringLiteral(": ") + faults.join(QStringLiteral("; ")))); \
    } while (false)

namespace road {

// The backend program in its own process, with the arguments of the run command and a data
// folder of its own that goes with it.
class RunCommandBackend
{
public:
    ~RunCommandBackend()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
    }

    // Starts it and points the application at it; a failed check fails the current test.
    void start()
    {
        QVERIFY(m_data.isValid());
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_terminal += QString::fromUtf8(m_process.readAllStandardError()); });
        backendprocess::start(m_process, m_data.path());
        if (QTest::currentTestFailed())
            return;
        const QString first = QString::fromUtf8(m_process.readLine()).trimmed();
        const QString httpPrefix = QStringLiteral("Quorvantel local backend: ");
        QVERIFY2(first.startsWith(httpPrefix), qPrintable(first));
        QTRY_VERIFY_WITH_TIMEOUT(m_terminal.contains(QLatin1String("Live channel: ")), 10000);
        const QRegularExpressionMatch live =
            QRegularExpression(QStringLiteral("Live channel: ws://127\\.0\\.0\\.1:(\\d+)")).match(m_terminal);
        QVERIFY2(live.hasMatch(), qPrintable(m_terminal));
        qputenv("QUORVANTEL_BACKEND_URL", first.mid(httpPrefix.size()).toUtf8());
        qputenv("QUORVANTEL_WEBSOCKET_PORT", live.captured(1).toUtf8());
    }

    // How many SMS the backend has printed so far.
    int smsCount() const { return int(m_terminal.count(QLatin1String("SMS to "))); }

    // The one-time password of the newest SMS to the number, read off the backend's terminal as a
    // person reads the SMS; waits for one newer than the first `after` SMS.
    QString oneTimePasswordSentTo(const QString &dialCode, const QString &mobile, int after)
    {
        if (!QTest::qWaitFor([&] { return smsCount() > after; }, 5000))
            return QString();
        const QRegularExpression line(QStringLiteral("SMS to \\+%1 %2: Your Quorvantel one-time password is (\\d{4})")
                                          .arg(QRegularExpression::escape(dialCode), QRegularExpression::escape(mobile)));
        QString code;
        for (auto it = line.globalMatch(m_terminal); it.hasNext();)
            code = it.next().captured(1);
        return code;
    }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QString m_terminal; // everything it printed on its standard error
};

inline platform::NavigationController *navigation()
{
    return harness::rootNavigation();
}

inline platform::ViewController *topScreen()
{
    return harness::topScreen();
}

inline QString topScene()
{
    platform::ViewController *screen = topScreen();
    return screen ? screen->storyboardIdentifier() : QString();
}

using harness::waitForTop;

// The home screen in the stack: its root after a start signed in, above the sign-in screens
// after a sign-in.
inline HomeVC *home()
{
    platform::NavigationController *nav = navigation();
    if (!nav)
        return nullptr;
    for (platform::ViewController *screen : nav->viewControllers())
        if (auto *found = qobject_cast<HomeVC *>(screen))
            return found;
    return nullptr;
}

template <typename Widget = QPushButton>
Widget *child(platform::ViewController *screen, const QString &name)
{
    return screen ? screen->view()->findChild<Widget *>(name) : nullptr;
}

inline bool shown(QWidget *view)
{
    return view && view->isVisibleTo(view->window());
}

inline void typeInto(QLineEdit *field, const QString &text)
{
    QVERIFY(field);
    field->clear();
    QTest::keyClicks(field, text);
}

// Taps the screen's back button, the way back on every screen.
inline void goBack()
{
    platform::ViewController *screen = topScreen();
    QVERIFY(screen);
    QPushButton *back = child(screen, QStringLiteral("backButton"));
    if (!back || !shown(back))
        back = child(screen, QStringLiteral("btn_back"));
    QVERIFY2(back && shown(back), qPrintable(screen->storyboardIdentifier()));
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_VERIFY(topScreen() != screen);
}

// Opens the side menu from the home screen and taps the row with this title.
inline void openFromMenu(const QString &title)
{
    HomeVC *start = home();
    QVERIFY(start);
    QCOMPARE(topScreen(), static_cast<platform::ViewController *>(start));
    QTest::mouseClick(start->btn_menu, Qt::LeftButton);
    QWidget *menu = platform::viewWithTag(platform::Application::shared().window(), 5676);
    QVERIFY(menu);
    QTRY_COMPARE(menu->geometry().x(), 0);
    const int row = int(start->sliderVC->titles().indexOf(title));
    QVERIFY2(row >= 0, qPrintable(start->sliderVC->titles().join(", ")));
    QVERIFY(platform::tapRowAtIndexPath(start->sliderVC->tbl_list, platform::IndexPath::forRow(row)));
    QTRY_VERIFY(!platform::viewWithTag(platform::Application::shared().window(), 5676)
                || menu->geometry().right() < 0);
}

// Opens the country search from the screen's code button, types the name and taps its row.
inline void chooseCountry(platform::ViewController *screen, const QString &name)
{
    QTest::mouseClick(child(screen, QStringLiteral("btn_code")), Qt::LeftButton);
    auto *search = waitForTop<SearchVC>();
    QVERIFY(search);
    QTest::keyClicks(search->txt_search, name.toLower());
    int row = 0;
    while (row < search->array_list.size() && search->array_list.at(row)->nicename != name)
        ++row;
    QVERIFY(row < search->array_list.size());
    QVERIFY(platform::tapRowAtIndexPath(search->tbl_list, platform::IndexPath::forRow(row)));
    QTRY_COMPARE(topScreen(), screen);
}

// Clicks into the field, replaces its text by typing and ends with Return, as a person does.
inline void enterText(QLineEdit *field, const QString &text)
{
    QVERIFY(field);
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

using harness::presented;

inline bool isLandscape()
{
    return platform::Application::shared().window()->size() == platform::Window::kPortraitSize.transposed();
}

// From the picture sheet the screen has just presented: "Gallery", the file's name typed into the
// picker's dialog, and Done on the square crop. Each of the three is looked at on the way.
inline void pickFromGallery(const QString &fileName, const QString &step)
{
    QVERIFY(imagepicker::pictureSheet());
    LOOK_AT(step + QStringLiteral("-sheet"));
    QVERIFY(imagepicker::chooseOnSheet("Gallery"));
    QVERIFY(imagepicker::typeFileName(fileName));
    LOOK_AT(step + QStringLiteral("-picker"));
    QVERIFY(imagepicker::openTypedFile());
    QVERIFY(imagepicker::cropScreen());
    LOOK_AT(step + QStringLiteral("-crop"));
    QVERIFY(imagepicker::finishCrop());
}

// Types the code key by key into whichever digit field has the focus, as a person does.
inline void typeCode(QLineEdit *firstField, const QString &code)
{
    QTest::mouseClick(firstField, Qt::LeftButton);
    QTRY_VERIFY(firstField->hasFocus());
    for (const QChar digit : code) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, QString(digit));
    }
}

} // namespace road
