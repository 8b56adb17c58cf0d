// Full-screen presentations: the screens they cover disappear and appear again at the dismissal,
// in the platform's order, also under a navigation stack and with a second one on top.
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include "support/BareApplication.h"

#include <QTest>

using namespace platform;

namespace {

class ProbeVC : public ViewController
{
public:
    ProbeVC(QString name, QStringList *journal, ModalPresentationStyle style = ModalPresentationStyle::FullScreen)
        : m_name(std::move(name)), m_journal(journal)
    {
        setModalPresentationStyle(style);
    }

protected:
    void viewWillAppear(bool) override { m_journal->append(m_name + ":willAppear"); }
    void viewDidAppear(bool) override { m_journal->append(m_name + ":didAppear"); }
    void viewWillDisappear(bool) override { m_journal->append(m_name + ":willDisappear"); }
    void viewDidDisappear(bool) override { m_journal->append(m_name + ":didDisappear"); }

private:
    QString m_name;
    QStringList *m_journal;
};

QStringList take(QStringList &journal)
{
    QStringList taken = journal;
    journal.clear();
    return taken;
}

} // namespace

class FullScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { bareapp::launch(); }
    void cleanup() { bareapp::terminate(); }

    void coveredScreensDisappearAndAppearAgainInOrder()
    {
        QStringList journal;
        auto *screen = new ProbeVC("screen", &journal);
        auto *navigation = new NavigationController(screen);
        Application::shared().window()->setRootViewController(navigation);
        // The navigation stack passes all four calls on to its top screen.
        QCOMPARE(take(journal), QStringList({"screen:willAppear", "screen:didAppear"}));

        auto *viewer = new ProbeVC("viewer", &journal);
        screen->presentViewController(viewer, true);
        QCOMPARE(take(journal),
                 QStringList({"screen:willDisappear", "viewer:willAppear", "screen:didDisappear", "viewer:didAppear"}));
        QVERIFY(navigation->view()->isHidden());

        // A second one on top covers only the first.
        auto *zoom = new ProbeVC("zoom", &journal);
        viewer->presentViewController(zoom, true);
        QCOMPARE(take(journal),
                 QStringList({"viewer:willDisappear", "zoom:willAppear", "viewer:didDisappear", "zoom:didAppear"}));

        zoom->dismissViewControllerAnimated(true);
        QCOMPARE(take(journal),
                 QStringList({"zoom:willDisappear", "viewer:willAppear", "zoom:didDisappear", "viewer:didAppear"}));
        QVERIFY(!viewer->view()->isHidden());

        viewer->dismissViewControllerAnimated(true);
        QCOMPARE(take(journal),
                 QStringList({"viewer:willDisappear", "screen:willAppear", "viewer:didDisappear", "screen:didAppear"}));
        QVERIFY(!navigation->view()->isHidden());
    }

    // A presentation laid over the screens (an alert, a sheet) leaves them as they are.
    void overFullScreenLeavesTheScreensBeneath()
    {
        QStringList journal;
        auto *screen = new ProbeVC("screen", &journal);
        Application::shared().window()->setRootViewController(screen);
        journal.clear();

        auto *sheet = new ProbeVC("sheet", &journal, ViewController::ModalPresentationStyle::OverFullScreen);
        screen->presentViewController(sheet, false);
        QCOMPARE(take(journal), QStringList({"sheet:willAppear", "sheet:didAppear"}));
        QVERIFY(!screen->view()->isHidden());

        // A full-screen one over the sheet covers both; its dismissal brings both back.
        auto *viewer = new ProbeVC("viewer", &journal);
        sheet->presentViewController(viewer, false);
        QCOMPARE(take(journal), QStringList({"sheet:willDisappear", "screen:willDisappear", "viewer:willAppear",
                                             "sheet:didDisappear", "screen:didDisappear", "viewer:didAppear"}));
        viewer->dismissViewControllerAnimated(false);
        QCOMPARE(take(journal), QStringList({"viewer:willDisappear", "sheet:willAppear", "screen:willAppear",
                                             "viewer:didDisappear", "sheet:didAppear", "screen:didAppear"}));
        sheet->dismissViewControllerAnimated(false);
        QCOMPARE(take(journal), QStringList({"sheet:willDisappear", "sheet:didDisappear"}));
    }

    // Dismissing a covered full-screen one under another changes nothing for the screens beneath:
    // they stay covered until the top one goes.
    void dismissingACoveredOneKeepsTheScreensCovered()
    {
        QStringList journal;
        auto *screen = new ProbeVC("screen", &journal);
        Application::shared().window()->setRootViewController(screen);
        auto *viewer = new ProbeVC("viewer", &journal);
        screen->presentViewController(viewer, false);
        auto *zoom = new ProbeVC("zoom", &journal);
        viewer->presentViewController(zoom, false);
        journal.clear();

        Application::shared().window()->dismissPresented(viewer, false);
        QVERIFY(journal.isEmpty());
        zoom->dismissViewControllerAnimated(false);
        QCOMPARE(take(journal),
                 QStringList({"zoom:willDisappear", "screen:willAppear", "zoom:didDisappear", "screen:didAppear"}));
    }
};

QTEST_MAIN(FullScreenTest)
#include "tst_fullscreen.moc"
