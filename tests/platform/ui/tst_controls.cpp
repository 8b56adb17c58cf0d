// The switch (its action only on a person's change), the blur backdrop, the layer's fill and
// corners, and an image view's picture drawn when first needed.
#include "platform/ui/BlurView.h"
#include "platform/ui/ButtonTargets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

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

    // A plain colour is painted without a style sheet, so the widgets under it keep the plain
    // style; corners still come from a sheet, and switching between the two leaves no trace.
    void layerFillsAndRoundsItsView()
    {
        QWidget window;
        window.resize(200, 200);
        platform::setBackgroundColor(&window, Qt::blue);
        auto *panel = new QWidget(&window);
        panel->setGeometry(20, 20, 100, 100);
        auto *button = new QPushButton(QStringLiteral("Go"), panel);
        button->setGeometry(10, 35, 50, 20);
        platform::setBackgroundColor(panel, QColor(255, 0, 0, 128));
        const auto pixel = [&](QPoint at) { return window.grab().toImage().pixelColor(at); };

        QVERIFY(panel->styleSheet().isEmpty());
        QCOMPARE(button->style(), QApplication::style());
        QCOMPARE(pixel({5, 5}), QColor(Qt::blue));
        QCOMPARE(pixel({70, 110}), QColor(128, 0, 127)); // half red over the blue

        platform::layerOf(panel).cornerRadius = 30;
        platform::applyLayer(panel);
        QVERIFY(panel->styleSheet().contains(QStringLiteral("border-radius: 30px")));
        QCOMPARE(pixel({21, 21}), QColor(Qt::blue)); // the cut corner shows what lies under it
        QCOMPARE(pixel({70, 110}), QColor(128, 0, 127));

        platform::layerOf(panel).cornerRadius = 0;
        platform::applyLayer(panel);
        QVERIFY(panel->styleSheet().isEmpty());
        QCOMPARE(pixel({21, 21}), QColor(128, 0, 127));

        // A control's colour is its face, which only a sheet sets.
        auto *label = new QLabel(&window);
        platform::setBackgroundColor(label, Qt::green);
        QVERIFY(label->styleSheet().contains(QStringLiteral("background-color")));
    }

    // A picture drawn in code for a view off screen costs nothing until it is painted or read,
    // and is drawn once; a picture set meanwhile replaces it.
    void aDeferredImageIsDrawnOnceWhenFirstNeeded()
    {
        QWidget window;
        window.resize(100, 100);
        auto *view = new ImageView(&window);
        view->setGeometry(-200, 0, 40, 40); // parked off screen, as the side menu is
        int draws = 0;
        QPixmap drawn(8, 8);
        drawn.fill(Qt::red);
        view->setDeferredImage([&] { ++draws; return drawn; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(draws, 0);
        QCOMPARE(view->image().cacheKey(), drawn.cacheKey());
        QCOMPARE(view->sizeHint(), QSize(8, 8));
        view->move(0, 0);
        QCOMPARE(window.grab().toImage().pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(draws, 1);

        view->setDeferredImage([&] { ++draws; return drawn; });
        view->setImage(QPixmap());
        QVERIFY(view->image().isNull());
        QCOMPARE(draws, 1);
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
