// Every scene the application names opens a screen of its own class: none is missing and none
// falls back to a stand-in.
#include "composition/MainStoryboard.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QTest>
#include <memory>

class StoryboardTest : public QObject
{
    Q_OBJECT
private slots:
    void everyNamedSceneIsARealScreen()
    {
        registerMainStoryboard();
        platform::Storyboard &main = platform::Storyboard::named(QStringLiteral("Main"));
        const QStringList scenes = mainStoryboardScenes();
        QVERIFY(scenes.contains(QStringLiteral("EditPersonalCardVC")));
        for (const QString &scene : scenes) {
            QVERIFY2(main.hasScene(scene), qPrintable(scene));
            std::unique_ptr<platform::ViewController> screen(main.instantiateViewControllerWithIdentifier(scene));
            QVERIFY2(screen, qPrintable(scene));
            QCOMPARE(QString::fromLatin1(screen->metaObject()->className()), scene);
        }
    }
};

QTEST_MAIN(StoryboardTest)
#include "tst_storyboard.moc"
