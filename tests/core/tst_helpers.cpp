// Layer styling and the text helpers for dates and numbers.
#include "core/ui/UTCTimeString.h"
#include "core/ui/ViewShadowBorder.h"
#include "platform/ui/View.h"

#include <QBuffer>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

// Table-driven checks of the UTC date conversion, the half-step number formatting, layer styling
// and image loading.
class HelpersTest : public QObject
{
    Q_OBJECT

private slots:
    // The times sit near midnight so that the zone offset decides the day. For example, Kolkata is
    // +5:30, so 18:45 UTC on 31 December becomes 00:15 local time, giving "01-01-25". The output
    // format is dd-MM-yy.
    void utcToLocalDate_data()
    {
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("local");
        QTest::newRow("at UTC") << "2024-01-31 23:30:00" << QByteArray("UTC") << "31-01-24";
        QTest::newRow("one hour east") << "2024-01-31 23:30:00" << QByteArray("Europe/Paris") << "01-02-24";
        QTest::newRow("far east") << "2024-01-31 23:30:00" << QByteArray("Asia/Tokyo") << "01-02-24";
        QTest::newRow("west, day before") << "2024-02-01 02:00:00" << QByteArray("America/New_York") << "31-01-24";
        QTest::newRow("half-hour zone") << "2024-12-31 18:45:00" << QByteArray("Asia/Kolkata") << "01-01-25";
    }
    void utcToLocalDate()
    {
        QFETCH(QString, utc);
        QFETCH(QByteArray, zone);
        QFETCH(QString, local);
        // This overload takes an explicit zone, so the result does not depend on the machine's TZ.
        QCOMPARE(UTCTimeString::ConvertUTCtoLocal(utc, QTimeZone(zone)), std::optional<QString>(local));
    }

    // In London 01:30 UTC on 31 March 2024 is 02:30 summer time, an hour that local winter time
    // skips: the date must not depend on reading the text as local time.
    void utcTimeInTheLocalSpringForwardHourKeepsItsDate()
    {
        // A null value means TZ was unset, which is different from an empty value, and it is
        // restored as unset.
        const QByteArray previous = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        // tzset makes the C library read the changed TZ before the conversion runs.
        tzset();
        const std::optional<QString> local = UTCTimeString::ConvertUTCtoLocal(QStringLiteral("2024-03-31 01:30:00"));
        // TZ is restored before the QCOMPARE because a failing compare returns early and would
        // leave the zone changed for later tests.
        previous.isNull() ? qunsetenv("TZ") : qputenv("TZ", previous);
        tzset();
        QCOMPARE(local, std::optional<QString>("31-03-24"));
    }

    void utcToLocalGivesNothingForBadInput()
    {
        // Null, empty, wrongly formatted and out-of-range (month 13) input all give nullopt
        // instead of a date.
        QCOMPARE(UTCTimeString::ConvertUTCtoLocal(QString()), std::nullopt);
        QCOMPARE(UTCTimeString::ConvertUTCtoLocal(QStringLiteral("")), std::nullopt);
        QCOMPARE(UTCTimeString::ConvertUTCtoLocal(QStringLiteral("31/01/2024")), std::nullopt);
        QCOMPARE(UTCTimeString::ConvertUTCtoLocal(QStringLiteral("2024-13-01 00:00:00")), std::nullopt);
    }

    // The results are always shown with two decimals: 2.3 rises to 2.50, 2.8 rises to 3.00, 2.95
    // stays unchanged, and text that is not a number gives 0.00.
    void floorConversions_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.3 up to half") << "2.3" << "2.50";
        QTest::newRow("2.8 up to whole") << "2.8" << "3.00";
        QTest::newRow("2.95 unchanged") << "2.95" << "2.95";
        QTest::newRow("whole unchanged") << "2" << "2.00";
        QTest::newRow("not a number") << "abc" << "0.00";
    }
    void floorConversions()
    {
        QFETCH(QString, number);
        QFETCH(QString, text);
        QCOMPARE(UTCTimeString::FloorConvertions(number), text);
    }

    void stylingSetsTheLayerAndReturnsTheView()
    {
        QWidget header;
        // The arguments are: opacity, offset, shadow colour, shadow radius, corner radius, border
        // colour, border width and the view. The same view is returned so calls can be chained.
        QWidget *styled = assignShdowOpacity(1.0, QSizeF(0, 1), Qt::lightGray, 2, 0, Qt::transparent, 0, &header);
        QCOMPARE(styled, &header);
        const platform::Layer &layer = platform::layerOf(&header);
        QCOMPARE(layer.shadowOpacity, 1.0f);
        QCOMPARE(layer.shadowOffset, QPointF(0, 1));
        QCOMPARE(layer.shadowRadius, 2.0);
        QCOMPARE(layer.borderWidth, 0.0);
        // A non-zero opacity installs a drop-shadow effect on the widget.
        QVERIFY(qobject_cast<QGraphicsDropShadowEffect *>(header.graphicsEffect())); // only the shadow shows
        // masksToBounds stays off so the shadow is not clipped.
        QVERIFY(!layer.masksToBounds);

        QPushButton button;
        // With zero opacity no effect is installed, and the corner radius reaches the widget
        // through its stylesheet.
        QPushButton *same = assignShdowOpacity(0.0, QSizeF(0, 0), Qt::black, 0, 8, QColor(5, 103, 138), 1.5, &button);
        QCOMPARE(same, &button);
        QCOMPARE(platform::layerOf(&button).cornerRadius, 8.0);
        QCOMPARE(platform::layerOf(&button).borderColor, QColor(5, 103, 138));
        QVERIFY(!button.graphicsEffect());
        QVERIFY(button.styleSheet().contains("border-radius: 8px"));
    }

    void imagesLoadOnlyOverHttp()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("pic.png");
        // A real PNG file exists on disk, so the nullopt below comes from the URL scheme rather
        // than from a missing file.
        QImage(4, 4, QImage::Format_RGB32).save(file);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(2, 2, QImage::Format_RGB32).save(&buffer, "PNG");

        // A file URL, a data URL, a resource path and an empty string all give nullopt.
        QCOMPARE(UTCTimeString::ConvertStringToImage(QUrl::fromLocalFile(file).toString()), std::nullopt);
        QCOMPARE(UTCTimeString::ConvertStringToImage("data:image/png;base64," + png.toBase64()), std::nullopt);
        QCOMPARE(UTCTimeString::ConvertStringToImage(":/anything.png"), std::nullopt);
        QCOMPARE(UTCTimeString::ConvertStringToImage(""), std::nullopt);
    }
};

QTEST_MAIN(HelpersTest)
#include "tst_helpers.moc"
