// The zooming scroll view: limits, offsets, zooming to a rectangle, the delegate's hooks, and the
// zoom a person drives (double tap, Ctrl with the wheel).
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

using namespace platform;

namespace {

// A 200 × 100 scroll view holding a picture of its own size that zooms and a label that does not.
struct Zoomer : ScrollViewDelegate
{
    ScrollView scroll;
    QWidget *picture = new QWidget;
    QWidget *other = new QWidget;
    bool namesPicture = true;
    QList<double> zoomsSeen;
    QList<QSizeF> contentSizesSeen;

    Zoomer()
    {
        scroll.resize(200, 100);
        picture->resize(200, 100);
        other->setGeometry(10, 10, 30, 20);
        scroll.addSubview(picture);
        scroll.addSubview(other);
        scroll.setContentSize(picture->size());
        scroll.setMinimumZoomScale(1.0);
        scroll.setMaximumZoomScale(4.0);
        scroll.setDelegate(this);
    }
    QWidget *viewForZoomingInScrollView(ScrollView *) override { return namesPicture ? picture : nullptr; }
    void scrollViewDidZoom(ScrollView *zoomed) override
    {
        zoomsSeen.append(zoomed->zoomScale());
        contentSizesSeen.append(zoomed->contentSize());
    }
};

void sendWheel(QWidget *widget, QPointF at, int eighths, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

class ScrollViewTest : public QObject
{
    Q_OBJECT

private slots:
    void zoomScaleKeepsToTheLimits_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("expected");
        QTest::newRow("within") << 2.5 << 2.5;
        QTest::newRow("above the maximum") << 9.0 << 4.0;
        QTest::newRow("below the minimum") << 0.2 << 1.0;
        QTest::newRow("at the maximum") << 4.0 << 4.0;
    }
    void zoomScaleKeepsToTheLimits()
    {
        QFETCH(double, asked);
        QFETCH(double, expected);
        Zoomer zoomer;
        zoomer.scroll.setZoomScale(asked);
        QCOMPARE(zoomer.scroll.zoomScale(), expected);
        QCOMPARE(zoomer.picture->size(), (QSizeF(200, 100) * expected).toSize());
        QCOMPARE(zoomer.scroll.contentSize(), QSizeF(200, 100) * expected);
    }

    // The view the delegate names is the one that scales, and the delegate hears every zoom once
    // the new scale and content size are in place; without a named view nothing zooms.
    void delegateNamesTheViewThatScalesAndHearsEachZoom()
    {
        Zoomer zoomer;
        zoomer.scroll.setZoomScale(2.0);
        zoomer.scroll.setZoomScale(3.0);
        QCOMPARE(zoomer.zoomsSeen, (QList<double>{2.0, 3.0}));
        QCOMPARE(zoomer.contentSizesSeen, (QList<QSizeF>{QSizeF(400, 200), QSizeF(600, 300)}));
        QCOMPARE(zoomer.picture->size(), QSize(600, 300));
        QCOMPARE(zoomer.other->geometry(), QRect(10, 10, 30, 20));
        QCOMPARE(ScrollView::superviewOf(zoomer.picture), &zoomer.scroll);
        QVERIFY(!ScrollView::superviewOf(&zoomer.scroll));

        // Going back to 1 gives the picture its own size again, with no drift from rounding.
        zoomer.scroll.setZoomScale(1.0);
        QCOMPARE(zoomer.picture->size(), QSize(200, 100));

        Zoomer unnamed;
        unnamed.namesPicture = false;
        unnamed.scroll.setZoomScale(3.0);
        QCOMPARE(unnamed.scroll.zoomScale(), 1.0);
        QVERIFY(unnamed.zoomsSeen.isEmpty());
        QCOMPARE(unnamed.picture->size(), QSize(200, 100));
    }

    void contentOffsetStaysWithinTheContent_data()
    {
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<QPointF>("asked");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("within") << QSizeF(500, 300) << QPointF(120, 80) << QPointF(120, 80);
        QTest::newRow("past the end") << QSizeF(500, 300) << QPointF(900, 250) << QPointF(300, 200);
        QTest::newRow("negative") << QSizeF(500, 300) << QPointF(-40, -1) << QPointF(0, 0);
        QTest::newRow("content smaller than the view") << QSizeF(150, 60) << QPointF(30, 30) << QPointF(0, 0);
        QTest::newRow("wider only") << QSizeF(260, 60) << QPointF(100, 30) << QPointF(60, 0);
    }
    void contentOffsetStaysWithinTheContent()
    {
        QFETCH(QSizeF, content);
        QFETCH(QPointF, asked);
        QFETCH(QPointF, expected);
        ScrollView scroll;
        scroll.resize(200, 100);
        auto *child = new QWidget;
        child->setGeometry(0, 0, 50, 50);
        scroll.addSubview(child);
        scroll.setContentSize(content);
        scroll.setContentOffset(asked);
        QCOMPARE(scroll.contentOffset(), expected);
        // The subviews move with the content.
        QCOMPARE(child->mapTo(&scroll, QPoint(0, 0)), -expected.toPoint());
    }

    void shrinkingTheContentPullsTheOffsetBack()
    {
        ScrollView scroll;
        scroll.resize(200, 100);
        scroll.show();
        scroll.setContentSize(QSizeF(800, 400));
        scroll.setContentOffset(QPointF(600, 300));
        scroll.setContentSize(QSizeF(300, 150));
        QCOMPARE(scroll.contentOffset(), QPointF(100, 50));
        scroll.resize(400, 200);
        QCOMPARE(scroll.contentOffset(), QPointF(0, 0));
    }

    void zoomToRectFitsAndCentresTheRectangle()
    {
        Zoomer zoomer;
        // A quarter of the picture around (75, 37.5) fills the view at 4.
        zoomer.scroll.zoomToRect(QRectF(50, 25, 50, 25), false);
        QCOMPARE(zoomer.scroll.zoomScale(), 4.0);
        QCOMPARE(zoomer.scroll.contentOffset(), QPointF(200, 100));
        QCOMPARE(zoomer.picture->size(), QSize(800, 400));

        // The rectangle is taken as the zoomed picture shows now: its whole frame goes back to 1.
        zoomer.scroll.zoomToRect(QRectF(QPointF(0, 0), zoomer.picture->size()), true);
        QVERIFY(zoomer.scroll.isZoomAnimating());
        QTRY_VERIFY(!zoomer.scroll.isZoomAnimating());
        QCOMPARE(zoomer.scroll.zoomScale(), 1.0);
        QCOMPARE(zoomer.scroll.contentOffset(), QPointF(0, 0));
        // The animation passed through the scales between, telling the delegate at each step.
        QVERIFY(zoomer.zoomsSeen.size() > 3);
        QCOMPARE(zoomer.zoomsSeen.last(), 1.0);

        // A rectangle near the edge zooms in but keeps the offset within the content.
        zoomer.scroll.zoomToRect(QRectF(180, 90, 20, 10), false);
        QCOMPARE(zoomer.scroll.zoomScale(), 4.0);
        QCOMPARE(zoomer.scroll.contentOffset(), QPointF(600, 300));
    }

    // A double tap on the picture, handled as a viewer does: to the maximum around the tapped
    // point, and back to the minimum when the maximum is less than twice the scale.
    void doubleTapZoomsInAroundThePointAndOutAgain()
    {
        Zoomer zoomer;
        zoomer.scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&zoomer.scroll));
        auto *tap = new TapGestureRecognizer;
        tap->setNumberOfTapsRequired(2);
        addGestureRecognizer(zoomer.picture, tap);
        QObject target;
        tap->addTarget(&target, [](GestureRecognizer *recognizer) {
            ScrollView *scroll = ScrollView::superviewOf(recognizer->view());
            const double scale = scroll->maximumZoomScale() < 2 * scroll->zoomScale() ? scroll->minimumZoomScale()
                                                                                     : scroll->maximumZoomScale();
            const QSizeF size = QSizeF(recognizer->view()->size()) / scale;
            const QPointF centre = recognizer->locationInView(recognizer->view());
            scroll->zoomToRect(QRectF(centre - QPointF(size.width(), size.height()) / 2, size), true);
        });

        QTest::mouseClick(zoomer.picture, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseClick(zoomer.picture, Qt::LeftButton, {}, QPoint(50, 50));
        QTRY_COMPARE(zoomer.scroll.zoomScale(), 4.0);
        QTRY_VERIFY(!zoomer.scroll.isZoomAnimating());
        // The tapped point (50, 50) is now at the middle of the view.
        QCOMPARE(zoomer.scroll.contentOffset(), QPointF(200 - 100, 200 - 50));

        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(zoomer.picture, Qt::LeftButton, {}, QPoint(150, 200)); // on show at 4
        QTest::mouseClick(zoomer.picture, Qt::LeftButton, {}, QPoint(150, 200));
        QTRY_COMPARE(zoomer.scroll.zoomScale(), 1.0);
        QTRY_VERIFY(!zoomer.scroll.isZoomAnimating());
        QCOMPARE(zoomer.scroll.contentOffset(), QPointF(0, 0));
    }

    void ctrlWheelZoomsAboutTheCursorAndPlainWheelScrolls()
    {
        Zoomer zoomer;
        const QPointF cursor(150, 30);
        sendWheel(&zoomer.scroll, cursor, 240, Qt::ControlModifier);
        const double scale = zoomer.scroll.zoomScale();
        QVERIFY(scale > 1.3 && scale < 4.0); // two notches
        // The picture's point under the cursor stays under it.
        const QPointF underCursor = (zoomer.scroll.contentOffset() + cursor) / scale;
        QVERIFY(qAbs(underCursor.x() - 150) < 0.5 && qAbs(underCursor.y() - 30) < 0.5);

        // Without Ctrl the wheel moves the content and leaves the zoom.
        const QPointF offset = zoomer.scroll.contentOffset();
        sendWheel(&zoomer.scroll, cursor, -120, Qt::NoModifier);
        QCOMPARE(zoomer.scroll.zoomScale(), scale);
        QVERIFY(zoomer.scroll.contentOffset().y() > offset.y());

        // Far out and far in the wheel stops at the limits.
        sendWheel(&zoomer.scroll, cursor, -2400, Qt::ControlModifier);
        QCOMPARE(zoomer.scroll.zoomScale(), 1.0);
        QCOMPARE(zoomer.scroll.contentOffset(), QPointF(0, 0));
        sendWheel(&zoomer.scroll, cursor, 2400, Qt::ControlModifier);
        QCOMPARE(zoomer.scroll.zoomScale(), 4.0);
    }

    // Two fingers moving apart zoom in about the point between them; the mouse drag made from the
    // first finger does not pan the content away meanwhile.
    void pinchZoomsAboutItsCentre()
    {
        QWidget window;
        window.resize(300, 200);
        Zoomer zoomer;
        zoomer.scroll.setParent(&window);
        zoomer.scroll.move(50, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointingDevice *fingers = QTest::createTouchDevice();
        const QPointF centre(100, 50);
        QTest::touchEvent(&zoomer.scroll, fingers).press(0, QPoint(80, 50)).press(1, QPoint(120, 50));
        for (int step = 1; step <= 10; ++step)
            QTest::touchEvent(&zoomer.scroll, fingers).move(0, QPoint(80 - 2 * step, 50)).move(1, QPoint(120 + 2 * step, 50));
        QTest::touchEvent(&zoomer.scroll, fingers).release(0, QPoint(60, 50)).release(1, QPoint(140, 50));

        const double scale = zoomer.scroll.zoomScale();
        QVERIFY2(scale > 1.5 && scale <= 2.0, qPrintable(QString::number(scale)));
        const QPointF underCentre = (zoomer.scroll.contentOffset() + centre) / scale;
        QVERIFY(qAbs(underCentre.x() - 100) < 1 && qAbs(underCentre.y() - 50) < 1);
    }

    void dragMovesTheContent()
    {
        Zoomer zoomer;
        zoomer.scroll.setZoomScale(2.0);
        zoomer.scroll.setContentOffset(QPointF(100, 50));
        QTest::mousePress(&zoomer.scroll, Qt::LeftButton, {}, QPoint(150, 80));
        QTest::mouseMove(&zoomer.scroll, QPoint(120, 60));
        QTest::mouseMove(&zoomer.scroll, QPoint(110, 50));
        QTest::mouseRelease(&zoomer.scroll, Qt::LeftButton, {}, QPoint(110, 50));
        QCOMPARE(zoomer.scroll.contentOffset(), QPointF(140, 80));
    }
};

QTEST_MAIN(ScrollViewTest)
#include "tst_scrollview.moc"
