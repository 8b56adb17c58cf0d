// The screen machinery: life cycle through a navigation stack and presentations, storyboard
// scenes, and the overlays every screen uses (toast, progress overlay, alerts).
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include "support/BareApplication.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace platform;

namespace {

// Records its life-cycle calls into a shared journal.
class ProbeVC : public ViewController
{
public:
    ProbeVC(QString name, QStringList *journal) : m_name(std::move(name)), m_journal(journal) {}

protected:
    void viewDidLoad() override { m_journal->append(m_name + ":load"); }
    void viewWillAppear(bool) override { m_journal->append(m_name + ":willAppear"); }
    void viewWillDisappear(bool) override { m_journal->append(m_name + ":willDisappear"); }

private:
    QString m_name;
    QStringList *m_journal;
};

// Notes whether its view's widgets still stood when it was released.
struct TableScreen : ViewController
{
    bool *viewStoodAtRelease;
    explicit TableScreen(bool *flag) : viewStoodAtRelease(flag) {}
    void loadView() override
    {
        ViewController::loadView();
        label = new QLabel(view());
    }
    ~TableScreen() override { *viewStoodAtRelease = !label.isNull(); }
    QPointer<QLabel> label;
};

// Notes the order of its first paint among other events in a shared journal.
struct PaintProbe : QWidget
{
    QStringList *journal;
    PaintProbe(QWidget *parent, QStringList *into) : QWidget(parent), journal(into) {}
    void paintEvent(QPaintEvent *) override
    {
        if (!journal->contains("painted"))
            journal->append("painted");
    }
};

// Starts with a stack of two screens and a third presented over it, as the delegate sets them.
class StackDelegate : public ApplicationDelegate
{
public:
    explicit StackDelegate(bool *stood) : m_stood(stood) {}
    bool didFinishLaunchingWithOptions(Application *application, const QVariantMap &) override
    {
        auto *navigation = new NavigationController(new TableScreen(&m_stood[0]));
        application->window()->setRootViewController(navigation);
        navigation->pushViewController(new TableScreen(&m_stood[1]), false);
        return true;
    }

private:
    bool *m_stood;
};

} // namespace

class ScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { bareapp::launch(); }
    void cleanup() { bareapp::terminate(); }

    void navigationDrivesTheLifeCycle()
    {
        QStringList journal;
        auto *root = new ProbeVC("root", &journal);
        auto *navigation = new NavigationController(root);
        Application::shared().window()->setRootViewController(navigation);
        QCOMPARE(journal, QStringList({"root:load", "root:willAppear"}));

        journal.clear();
        QPointer<ProbeVC> second = new ProbeVC("second", &journal);
        navigation->pushViewController(second);
        QCOMPARE(journal, QStringList({"second:load", "root:willDisappear", "second:willAppear"}));
        QCOMPARE(navigation->viewControllers(), (QList<ViewController *>{root, second}));
        QCOMPARE(second->navigationController(), navigation);
        QVERIFY(second->view()->isVisible() || !Application::shared().window()->isVisible());
        QVERIFY(root->view()->isHidden());

        journal.clear();
        navigation->popViewControllerAnimated(true);
        // The root appears again without loading again; the popped screen is released.
        QCOMPARE(journal, QStringList({"second:willDisappear", "root:willAppear"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.isNull());
        QVERIFY(!navigation->popViewControllerAnimated(true)); // never pops the root
    }

    void popToAControllerReleasesEverythingAbove()
    {
        QStringList journal;
        auto *root = new ProbeVC("root", &journal);
        auto *navigation = new NavigationController(root);
        Application::shared().window()->setRootViewController(navigation);
        auto *middle = new ProbeVC("middle", &journal);
        QPointer<ProbeVC> top = new ProbeVC("top", &journal);
        navigation->pushViewController(middle);
        navigation->pushViewController(top);
        journal.clear();
        navigation->popToViewController(root);
        QCOMPARE(journal, QStringList({"top:willDisappear", "root:willAppear"}));
        QCOMPARE(navigation->viewControllers(), QList<ViewController *>{root});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(top.isNull());
    }

    void aNewRootReleasesTheOldOne()
    {
        QStringList journal;
        QPointer<ProbeVC> first = new ProbeVC("first", &journal);
        Application::shared().window()->setRootViewController(first);
        Application::shared().window()->setRootViewController(new ProbeVC("second", &journal));
        QCOMPARE(journal, QStringList({"first:load", "first:willAppear", "first:willDisappear", "second:load",
                                       "second:willAppear"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
    }

    // A released stack releases its screens while their views still stand: a screen's destructor
    // may still use its widgets.
    void releasedStackReleasesScreensBeforeTheirViews()
    {
        bool rootStood = false;
        bool pushedStood = false;
        auto *navigation = new NavigationController(new TableScreen(&rootStood));
        Application::shared().window()->setRootViewController(navigation);
        navigation->pushViewController(new TableScreen(&pushedStood), false);
        Application::shared().window()->setRootViewController(new ViewController);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(rootStood);
        QVERIFY(pushedStood);
    }

    // At a quit the window goes with everything on it: its screens are released while their
    // views still stand.
    void quitReleasesScreensBeforeTheirViews()
    {
        Application::shared().terminate();
        bool stood[3] = {false, false, false};
        Application::shared().launch(new StackDelegate(stood), {}, false);
        auto *navigation = qobject_cast<NavigationController *>(Application::shared().window()->rootViewController());
        QVERIFY(navigation);
        navigation->topViewController()->presentViewController(new TableScreen(&stood[2]), false);
        Application::shared().terminate();
        QVERIFY(stood[0]);
        QVERIFY(stood[1]);
        QVERIFY(stood[2]);
        bareapp::launch();
    }

    // Work put off until the first frame runs after the window's first paint, or on the next turn
    // when the window is not on screen; work whose context or window has gone never runs.
    void workAfterTheFirstFrame()
    {
        QStringList journal;
        {
            Window window;
            new PaintProbe(&window, &journal);
            QObject context;
            window.show();
            window.afterFirstFrame(&context, [&] { journal.append("work"); });
            QVERIFY(journal.isEmpty());
            QTRY_COMPARE(journal, QStringList({"painted", "work"}));
        }

        journal.clear();
        {
            Window hidden;
            QObject context;
            hidden.afterFirstFrame(&context, [&] { journal.append("work"); });
            QVERIFY(journal.isEmpty());
            QTRY_COMPARE(journal, QStringList({"work"}));
        }

        journal.clear();
        {
            Window window;
            auto *context = new QObject;
            window.afterFirstFrame(context, [&] { journal.append("work of a gone context"); });
            delete context;
            auto *gone = new Window;
            QObject kept;
            gone->show();
            gone->afterFirstFrame(&kept, [&] { journal.append("work of a gone window"); });
            delete gone;
            // Work given later, to a window made afterwards, runs after both would have.
            Window after;
            after.afterFirstFrame(&kept, [&] { journal.append("later work"); });
            QTRY_COMPARE(journal, QStringList({"later work"}));
        }
        QCOMPARE(journal, QStringList({"later work"}));
    }

    void storyboardMakesScenesByIdentifier()
    {
        QStringList journal;
        Storyboard &board = Storyboard::named("TestBoard");
        board.registerScene("ProbeVC", [&] { return new ProbeVC("made", &journal); });
        ViewController *made = board.instantiateViewControllerWithIdentifier("ProbeVC");
        QVERIFY(made);
        QCOMPARE(made->storyboardIdentifier(), QString("ProbeVC"));
        QVERIFY(journal.isEmpty()); // the view loads when first asked for
        QVERIFY(!board.instantiateViewControllerWithIdentifier("NoSuchScene"));
        QCOMPARE(&Storyboard::named("TestBoard"), &board);
        delete made;
    }

    void toastShowsAfterItsDelayAndGoes()
    {
        Toast::clearRecent();
        QWidget *view = Application::shared().window();
        Toast::show(view, "Saved <b>not bold</b>", 0.1, 0.3);
        QVERIFY(Toast::recentTexts().isEmpty());
        QTRY_COMPARE(Toast::lastText(), QString("Saved <b>not bold</b>"));
        auto *label = view->findChild<QLabel *>("toast");
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QTRY_VERIFY(!view->findChild<QLabel *>("toast"));

        // A screen that leaves during the delay still has its toast shown, on the window.
        auto *leaving = new QWidget(view);
        Toast::show(leaving, "Saved and gone", 0.1, 0.3);
        delete leaving;
        QTRY_COMPARE(Toast::lastText(), QString("Saved and gone"));
        QVERIFY(view->findChild<QLabel *>("toast"));
        QTRY_VERIFY(!view->findChild<QLabel *>("toast"));

        // Two at once stand one above the other.
        Toast::show(view, "first", 0.0, 1.0);
        Toast::show(view, "second", 0.0, 1.0);
        QTRY_COMPARE(view->findChildren<QLabel *>("toast").size(), 2);
        const auto toasts = view->findChildren<QLabel *>("toast");
        QVERIFY(!toasts.at(0)->geometry().intersects(toasts.at(1)->geometry()));
    }

    // A short text takes one line however it was measured; a long one at most four lines at the
    // window's width, cut with "…".
    void toastsTakeTheWidthTheyNeedAndAFewLinesAtMost()
    {
        Toast::clearRecent();
        Window *window = Application::shared().window();
        Toast::show(window, "Invalid mobile number", 0.0, 5.0);
        QTRY_VERIFY(window->findChild<QLabel *>("toast"));
        QLabel *toast = window->findChild<QLabel *>("toast");
        QCOMPARE(toast->text(), QString("Invalid mobile number"));
        QVERIFY(toast->width() >= toast->fontMetrics().horizontalAdvance(toast->text()));
        QVERIFY(toast->height() < 2 * toast->fontMetrics().lineSpacing() + 30);
        delete toast;

        QString endless;
        for (int word = 0; word < 5000; ++word)
            endless += QStringLiteral("word%1 ").arg(word);
        Toast::show(window, endless, 0.0, 5.0);
        QTRY_VERIFY(window->findChild<QLabel *>("toast"));
        toast = window->findChild<QLabel *>("toast");
        QVERIFY(toast->text().count('\n') <= 3);
        QVERIFY(toast->text().endsWith(QString::fromUtf8("…")));
        QVERIFY(toast->geometry().left() >= 20 && toast->geometry().right() <= window->width() - 20);
        QVERIFY(toast->height() < 5 * toast->fontMetrics().lineSpacing() + 30);
        delete toast;
    }

    // A toast shown in landscape is broken again for the narrower window once it turns back.
    void toastFollowsTheWindowTurningBack()
    {
        Window *window = Application::shared().window();
        window->show(); // a hidden window gets its resize only when shown
        window->setLandscape(true);
        Toast::show(window, QString("The card could not be shared with everyone you ticked; try again in a moment"), 0.0, 5.0);
        QTRY_VERIFY(window->findChild<QLabel *>("toast"));
        QLabel *toast = window->findChild<QLabel *>("toast");
        const int landscapeLines = toast->text().count('\n');
        window->setLandscape(false);
        QVERIFY(toast->geometry().left() >= 20 && toast->geometry().right() <= window->width() - 20);
        QVERIFY(toast->text().count('\n') > landscapeLines);
        delete toast;
        window->hide();
    }

    // Toasts never cover the texts and buttons of an alert or sheet: one shown over a sheet goes
    // above it, and one already showing moves when a sheet comes.
    void toastsStayClearOfPresentedButtons_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("toastFirst");
        QTest::newRow("over a sheet") << int(AlertController::Style::ActionSheet) << false;
        QTest::newRow("before a sheet") << int(AlertController::Style::ActionSheet) << true;
        QTest::newRow("over an alert") << int(AlertController::Style::Alert) << false;
    }
    void toastsStayClearOfPresentedButtons()
    {
        QFETCH(int, style);
        QFETCH(bool, toastFirst);
        Window *window = Application::shared().window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = new ViewController;
        window->setRootViewController(root);
        auto *sheet = new AlertController("Access to contacts.", "Allow the app to save contacts", AlertController::Style(style));
        for (const char *title : {"Go to Settings", "Cancel", "Later", "Never", "Ask again"})
            sheet->addAction(title);
        const auto showToast = [window] {
            Toast::show(window, "Contact could not be saved because the address book is read-only", 0.0, 5.0);
            QTRY_VERIFY(window->findChild<QLabel *>("toast"));
        };
        if (toastFirst)
            showToast();
        root->presentViewController(sheet, false);
        if (!toastFirst)
            showToast();
        QLabel *toast = window->findChild<QLabel *>("toast");
        QVERIFY(toast->isVisible());
        QVERIFY(toast->geometry().top() >= 0);
        for (QWidget *part : sheet->view()->findChildren<QWidget *>()) {
            if (!qobject_cast<QPushButton *>(part) && !qobject_cast<QLabel *>(part))
                continue;
            const QRect onWindow(part->mapTo(window, QPoint(0, 0)), part->size());
            QVERIFY2(!onWindow.intersects(toast->geometry()), qPrintable(part->objectName()));
        }
        // Over the alert's dimming, not under it.
        QCOMPARE(window->children().last(), toast);
    }

    // A toast is read at a glance: however long the text (a backend's "message" may be megabytes),
    // it shows its start in a few lines, and says that there was more.
    void longToastShowsAFewLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one long line") << QString(8 * 1024 * 1024, QLatin1Char('w'));
        QTest::newRow("many words") << QString("word ").repeated(2000);
        QTest::newRow("many lines") << QString("line\n").repeated(100);
        QTest::newRow("blank lines") << QString("start") + QString(50, QLatin1Char('\n')) + "end";
    }
    void longToastShowsAFewLines()
    {
        QFETCH(QString, text);
        Toast::clearRecent();
        QWidget *view = Application::shared().window();
        Toast::show(view, text, 0.0, 5.0);
        QTRY_VERIFY(view->findChild<QLabel *>("toast"));
        const auto *label = view->findChild<QLabel *>("toast");
        const QString shown = label->text();
        QVERIFY(Toast::lastText().size() <= 400);
        QVERIFY(shown.count(QLatin1Char('\n')) <= 3);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(text.startsWith(shown.left(4)));
        QVERIFY(label->height() <= 4 * label->fontMetrics().lineSpacing() + 30);
        QVERIFY(label->geometry().top() >= 0);
        delete label;
    }

    void progressOverlayIsIdempotent()
    {
        QWidget view;
        view.resize(200, 300);
        ProgressHUD::hide(&view); // nothing to hide
        ProgressHUD::show(&view);
        ProgressHUD::show(&view);
        QVERIFY(ProgressHUD::isShown(&view));
        QCOMPARE(view.findChildren<QWidget *>("progressHUD").size(), 1);
        QCOMPARE(view.findChild<QWidget *>("progressHUD")->geometry(), view.rect());
        ProgressHUD::hide(&view);
        QVERIFY(!ProgressHUD::isShown(&view));
        ProgressHUD::show(&view); // a show right after a hide covers the view again
        QVERIFY(ProgressHUD::isShown(&view));
    }

    void alertActionDismissesThenRuns()
    {
        auto *root = new ViewController;
        Application::shared().window()->setRootViewController(root);
        auto *alert = new AlertController("Alert!", "Something happened", AlertController::Style::Alert);
        bool dismissedFirst = false;
        alert->addAction("Cancel", AlertController::ActionStyle::Cancel);
        alert->addAction("Yes", AlertController::ActionStyle::Default,
                         [&] { dismissedFirst = AlertController::visibleAlerts().isEmpty(); });
        root->presentViewController(alert, true);
        QCOMPARE(AlertController::visibleAlerts(), QList<AlertController *>{alert});
        QCOMPARE(alert->actionTitles(), QStringList({"Cancel", "Yes"}));

        // Tapped as a person would: the button with the title.
        QPushButton *yes = nullptr;
        for (QPushButton *button : alert->view()->findChildren<QPushButton *>())
            if (button->text() == "Yes")
                yes = button;
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QVERIFY(dismissedFirst);
        QVERIFY(AlertController::visibleAlerts().isEmpty());
        QVERIFY(!root->presentedViewController());
    }

    void tagsAndPngRendering()
    {
        QWidget root;
        root.resize(100, 100);
        auto *child = new QWidget(&root);
        auto *grandChild = new QWidget(child);
        setTag(grandChild, 5676);
        QCOMPARE(viewWithTag(&root, 5676), grandChild);
        QCOMPARE(viewWithTag(&root, 1), nullptr);
        const QString file = QDir::temp().filePath("qv-render-test.png");
        QVERIFY(renderToPng(&root, file));
        QCOMPARE(QImage(file).size(), QSize(100, 100));
        QFile::remove(file);
    }
};

QTEST_MAIN(ScreensTest)
#include "tst_screens.moc"
