// The desktop's keys for the phone's back gesture and alert keys: Escape and the mouse's back
// button go back one screen, close a view laid over the window and cancel an alert or sheet;
// Return picks an alert's default action.
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopKeys.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include "support/BareApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace platform;

namespace {

// A screen with its own back control, as the application's screens draw it.
class ScreenWithBack : public ViewController
{
public:
    int backs = 0;
    QLineEdit *field = nullptr;

protected:
    void viewDidLoad() override
    {
        auto *back = new QPushButton(QStringLiteral("‹ Back"), view());
        markAsBackControl(back);
        connect(back, &QPushButton::clicked, this, [this] {
            ++backs;
            navigationController()->popViewControllerAnimated(true);
        });
        field = new QLineEdit(view());
        field->move(20, 100);
    }
};

Window *window()
{
    return Application::shared().window();
}

} // namespace

class DesktopKeysTest : public QObject
{
    Q_OBJECT
    NavigationController *m_navigation = nullptr;
    QPointer<ScreenWithBack> m_pushed;

    QWidget *focusTarget() { return m_pushed ? static_cast<QWidget *>(m_pushed->field) : window(); }

private slots:
    void init()
    {
        bareapp::launch();
        m_navigation = new NavigationController(new ViewController);
        m_navigation->setNavigationBarHidden(true);
        window()->setRootViewController(m_navigation);
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        m_pushed = new ScreenWithBack;
        m_navigation->pushViewController(m_pushed, false);
    }
    void cleanup() { bareapp::terminate(); }

    // Escape on a pushed screen goes back through its own back control, once; on the first
    // screen there is nothing to go back to. The mouse's back button does the same.
    void escapeGoesBackOneScreen_data()
    {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("Escape") << false;
        QTest::newRow("mouse back button") << true;
    }
    void escapeGoesBackOneScreen()
    {
        QFETCH(bool, mouse);
        m_navigation->pushViewController(new ViewController, false); // a screen without a back control
        const auto press = [&] {
            if (mouse)
                QTest::mouseClick(m_navigation->topViewController()->view(), Qt::BackButton);
            else
                QTest::keyClick(m_navigation->topViewController()->view(), Qt::Key_Escape);
        };
        press();
        QCOMPARE(m_navigation->viewControllers().size(), 3);

        m_navigation->popViewControllerAnimated(false);
        QCOMPARE(m_navigation->topViewController(), m_pushed.data());
        mouse ? QTest::mouseClick(m_pushed->field, Qt::BackButton) : QTest::keyClick(m_pushed->field, Qt::Key_Escape);
        QCOMPARE(m_navigation->viewControllers().size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_pushed.isNull());
        press();
        QCOMPARE(m_navigation->viewControllers().size(), 1);

        // The navigation bar's back goes back too while the bar shows.
        m_navigation->setNavigationBarHidden(false);
        m_navigation->pushViewController(new ViewController, false);
        press();
        QCOMPARE(m_navigation->viewControllers().size(), 1);
    }

    // A view over the window (a side menu) is closed first; the next Escape goes back.
    void escapeClosesAViewOverTheWindow()
    {
        auto *menu = new QWidget;
        window()->addSubview(menu);
        menu->setGeometry(window()->rect());
        menu->show();
        int closes = 0;
        setCloseAction(menu, [&] {
            ++closes;
            menu->move(-window()->width(), 0); // slides out
        });
        QTest::keyClick(m_pushed->field, Qt::Key_Escape);
        QCOMPARE(closes, 1);
        QCOMPARE(m_pushed->backs, 0);
        QTest::keyClick(m_pushed->field, Qt::Key_Escape);
        QCOMPARE(closes, 1);
        QCOMPARE(m_navigation->viewControllers().size(), 1);
    }

    // Escape picks an alert's or sheet's cancel action, Return an alert's default action; an
    // alert without the action asked for keeps the key from the screen beneath.
    void alertKeys_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("actions"); // title:style, c = cancel, d = default, x = destructive
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("picked");
        const int alert = int(AlertController::Style::Alert);
        const int sheet = int(AlertController::Style::ActionSheet);
        QTest::newRow("Escape cancels an alert") << alert << QStringList{"No:c", "Yes:d"} << int(Qt::Key_Escape) << "No";
        QTest::newRow("Return answers an alert") << alert << QStringList{"No:c", "Yes:d"} << int(Qt::Key_Return) << "Yes";
        QTest::newRow("Escape cancels a sheet") << sheet << QStringList{"Go to Settings:d", "Cancel:c"} << int(Qt::Key_Escape) << "Cancel";
        QTest::newRow("Return leaves a sheet") << sheet << QStringList{"Go to Settings:d", "Cancel:c"} << int(Qt::Key_Return) << "";
        QTest::newRow("no cancel action") << alert << QStringList{"Ok:d"} << int(Qt::Key_Escape) << "";
        QTest::newRow("the only action") << alert << QStringList{"Ok:c"} << int(Qt::Key_Return) << "Ok";
        QTest::newRow("two default actions") << alert << QStringList{"Cancel:d", "Quit:d"} << int(Qt::Key_Return) << "";
        QTest::newRow("destructive is never the default") << alert << QStringList{"Delete:x", "Keep:c"} << int(Qt::Key_Return) << "";
    }
    void alertKeys()
    {
        QFETCH(int, style);
        QFETCH(QStringList, actions);
        QFETCH(int, key);
        QFETCH(QString, picked);
        auto *alert = new AlertController("Alert", "Sure?", AlertController::Style(style));
        QString ran;
        for (const QString &action : actions) {
            const QString title = action.section(':', 0, 0);
            const QChar kind = action.section(':', 1).at(0);
            const auto actionStyle = kind == 'c' ? AlertController::ActionStyle::Cancel
                                     : kind == 'x' ? AlertController::ActionStyle::Destructive
                                                   : AlertController::ActionStyle::Default;
            alert->addAction(title, actionStyle, [&ran, title] { ran = title; });
        }
        m_pushed->presentViewController(alert, false);
        QTest::keyClick(m_pushed->field, Qt::Key(key));
        QCOMPARE(ran, picked);
        QCOMPARE(AlertController::visibleAlerts().isEmpty(), !picked.isEmpty());
        // Whatever the alert did with the key, the screen beneath did not go back.
        QCOMPARE(m_pushed->backs, 0);
        QCOMPARE(m_navigation->viewControllers().size(), 2);
    }

    // Return moves to the next field that takes the focus, past a read-only box that takes none;
    // on the last field it ends the editing rather than wrapping round to the first.
    void returnMovesToTheNextFieldAndEndsOnTheLast()
    {
        KeyboardManager::shared().setEnable(true);
        KeyboardManager::shared().setEnableAutoToolbar(true);
        auto *box = new QLineEdit(m_pushed->view());
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        auto *following = new QLineEdit(m_pushed->view());
        box->show();
        following->show();
        m_pushed->field->setFocus();
        QTest::keyClick(m_pushed->field, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), following);
        QTest::keyClick(following, Qt::Key_Return);
        QTRY_VERIFY(!following->hasFocus());
        QVERIFY(!m_pushed->field->hasFocus());
        KeyboardManager::shared().setEnableAutoToolbar(false);
        KeyboardManager::shared().setEnable(false);
    }
};

QTEST_MAIN(DesktopKeysTest)
#include "tst_desktopkeys.moc"
