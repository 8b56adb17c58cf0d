// The switch (its action only on a person's change) and the blur backdrop.
#include "platform/ui/BlurView.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/ui/Switch.h"

#include <QSignalSpy>
#include <QTest>

using namespace platform;

class ControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void switchActsOnlyOnAPersonsChange()
    {
        QWidget window;
        auto *toggle = new Switch(&window);
        window.show();
        QSignalSpy changes(toggle, &Switch::valueChanged);
        QObject screen;
        QList<bool> actions;
        addTarget(toggle, &screen, [&](QAbstractButton *sender) { actions.append(static_cast<Switch *>(sender)->isOn()); });

        // From code, with or without animation: the value changes, no action.
        toggle->setOn(true, false);
        QVERIFY(toggle->isOn());
        toggle->setOn(false, true);
        toggle->setOn(false, true);
        QVERIFY(!toggle->isOn());
        QCOMPARE(changes.size(), 0);
        QVERIFY(actions.isEmpty());

        // A person's click and a person's key flip it and act once each, with the new value.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isOn());
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(!toggle->isOn());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
        QCOMPARE(actions, (QList<bool>{true, false}));

        // Disabled: a click changes nothing.
        toggle->setEnabled(false);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->isOn());
        QCOMPARE(changes.size(), 2);
    }

    void blurCoversItsViewAndLetsTheBackgroundShowThrough()
    {
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, Qt::black);
        backdrop.setPalette(palette);
        backdrop.resize(200, 300);
        auto *blur = new BlurView(&backdrop);
        QCOMPARE(blur->geometry(), backdrop.rect());

        backdrop.resize(375, 667);
        backdrop.show();
        QCOMPARE(blur->geometry(), QRect(0, 0, 375, 667));

        // Frosted: far lighter than the black behind it, yet not opaque white.
        const QColor pixel = backdrop.grab().toImage().pixelColor(100, 100);
        QVERIFY2(pixel.lightness() > 150 && pixel.lightness() < 250, qPrintable(pixel.name()));
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
