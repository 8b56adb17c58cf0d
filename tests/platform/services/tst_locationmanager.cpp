// The location manager replaying NMEA tracks (the shipped demo track and small fixtures).
#include "platform/services/LocationManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::Location;
using platform::LocationError;
using platform::LocationManager;

namespace {

// Test delegate that keeps every reported location and every error code in arrival order, so the
// tests can poll their sizes with the QTRY macros and compare the full lists afterwards.
class Recorder : public platform::LocationManagerDelegate
{
public:
    // Appends the whole batch, so `locations` counts positions rather than callbacks.
    void didUpdateLocations(LocationManager *, const QList<Location> &list) override { locations << list; }
    // Only the code is kept, so a failure reported twice shows up as two equal entries, which the
    // failures test checks for.
    void didFailWithError(LocationManager *, const LocationError &error) override { errors << error.code; }
    QList<Location> locations;
    QList<int> errors;
};

QString demoTrack()
{
    // The path comes from the QV_DEMO_TRACK macro, not from the test's working directory.
    return QStringLiteral(QV_DEMO_TRACK);
}

QString withChecksum(const QByteArray &body)
{
    // The NMEA checksum is the XOR of every byte between '$' and '*'. The body excludes both
    // marks, so every byte of it is folded in.
    char sum = 0;
    for (char c : body)
        sum ^= c;
    // The cast keeps a negative char from printing as FFFFFFxx, and %02X always gives two
    // upper-case hex digits.
    return QString::asprintf("$%s*%02X", body.constData(), static_cast<unsigned char>(sum));
}

// RMC sentences a tenth of a second apart, walking north from 51.5 N 0.1 W by the given metres.
QString writeTrack(const QTemporaryDir &dir, const QList<double> &metresNorth)
{
    // The fixture lives in the temporary directory and goes away with it.
    const QString path = dir.filePath(QStringLiteral("fixture.nmea"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    for (int i = 0; i < metresNorth.size(); ++i) {
        // For example, 6 m gives 30 + 6/1852 ≈ 30.00324 minutes, which %07.4f writes as 30.0032.
        // After the "51" prefix the field reads 5130.0032, meaning 51 degrees 30.0032 minutes.
        const double minutes = 30.0 + metresNorth[i] / 1852.0;   // one minute of latitude is 1852 m
        // The time field steps a tenth of a second per sentence: i=0 gives 120000.00, i=1 gives
        // 120000.10 and i=10 gives 120001.00. The longitude of 6.0000 minutes W is 0.1 degrees W,
        // and speed and course are zero.
        const QByteArray body = QString::asprintf("GPRMC,1200%02d.%02d,A,51%07.4f,N,00006.0000,W,0.0,0.0,140326,,,A",
                                                  i / 10, (i % 10) * 10, minutes)
                                    .toLatin1();
        // withChecksum adds the leading '$' and the trailing "*HH". CRLF ends each sentence.
        file.write(withChecksum(body).toLatin1() + "\r\n");
    }
    return path;
}

} // namespace

class TestLocationManager : public QObject
{
    Q_OBJECT

private slots:
    // Authorization status and the test answer are static, shared by every manager, so each test
    // starts from the reset state.
    void init() { LocationManager::resetForTesting(); }

    void demoTrackIsValidNmeaNearItsStart()
    {
        QFile file(demoTrack());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(demoTrack()));
        int sentences = 0;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            // `star > 0` rejects a line whose '*' is at index 0 or missing, where lastIndexOf
            // gives -1.
            const qsizetype star = line.lastIndexOf('*');
            QVERIFY2(line.startsWith('$') && star > 0, line.constData());
            char sum = 0;
            // mid(1, star - 1) takes the bytes after '$' up to just before '*'. With '*' at 10,
            // that is the 9 bytes at 1..9.
            for (char c : line.mid(1, star - 1))
                sum ^= c;
            // The two characters after '*' are parsed as base 16. A non-hex suffix parses as 0 and
            // fails the comparison.
            QCOMPARE(line.mid(star + 1).toInt(nullptr, 16), static_cast<unsigned char>(sum));
            ++sentences;
        }
        // This is only a lower bound, so the track may grow.
        QVERIFY(sentences >= 24);
    }

    void replaysTrackAsTimedUpdatesUntilStopped()
    {
        Recorder recorder;
        LocationManager manager;
        manager.setDelegate(&recorder);
        manager.setReplayFile(demoTrack());
        // A filter of 0 reports every position, so the first two reports are the track's first two
        // sentences.
        manager.setDistanceFilter(0);
        manager.requestWhenInUseAuthorization();
        QCOMPARE(LocationManager::authorizationStatus(), LocationManager::AuthorizedWhenInUse);
        manager.startUpdatingLocation();

        // Updates arrive through the event loop, which QTRY keeps spinning for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.locations.size() >= 3, 10000);
        const Location first = recorder.locations[0];
        QVERIFY(qAbs(first.coordinate.latitude() - 51.5007) < 1e-6);
        QVERIFY(qAbs(first.coordinate.longitude() - (-0.1246)) < 1e-6);
        QCOMPARE(first.course, 45.0);
        const Location second = recorder.locations[1];
        // The expected values are written as degrees plus NMEA minutes over 60: 51°30.0431' N and
        // 0°7.4742' W.
        QVERIFY(qAbs(second.coordinate.latitude() - (51 + 30.0431 / 60)) < 1e-6);
        QVERIFY(qAbs(second.coordinate.longitude() - (-7.4742 / 60)) < 1e-6);
        // The timestamps come from the track and are one second apart.
        QCOMPARE(first.timestamp.secsTo(second.timestamp), 1);
        QVERIFY(recorder.errors.isEmpty());

        manager.stopUpdatingLocation();
        // This count must not change once the manager is stopped.
        const qsizetype seen = recorder.locations.size();
        // The same track started now reports its second position a whole step later: by then the
        // stopped replay would have reported again.
        Recorder later;
        LocationManager again;
        again.setDelegate(&later);
        again.setReplayFile(demoTrack());
        again.setDistanceFilter(0);
        // No authorization request is needed here, because the static status is still
        // AuthorizedWhenInUse from the first manager.
        again.startUpdatingLocation();
        QTRY_VERIFY_WITH_TIMEOUT(later.locations.size() >= 2, 10000);
        // The stopped replay had a whole step to report again and did not.
        QCOMPARE(recorder.locations.size(), seen);
    }

    void distanceFilterSkipsSmallMoves()
    {
        QTemporaryDir dir;
        Recorder recorder;
        LocationManager manager;
        manager.setDelegate(&recorder);
        // With a 5 m filter, each position is compared with the last one reported. 0 is reported,
        // 3 is skipped, 6 is reported, 9 (3 from 6) is skipped, 12 is reported and 14 (2 from 12)
        // is skipped.
        const QString track = writeTrack(dir, {0, 3, 6, 9, 12, 14});
        manager.setReplayFile(track);
        manager.setDistanceFilter(5);
        manager.requestWhenInUseAuthorization();
        // The filtered replay starts first, so it is at least as far along the track as the
        // unfiltered one.
        manager.startUpdatingLocation();
        // The same track without a filter, started after it: once that has reported every
        // position, the filtered replay is past the end of the track.
        Recorder unfiltered;
        LocationManager everyMove;
        everyMove.setDelegate(&unfiltered);
        everyMove.setReplayFile(track);
        everyMove.setDistanceFilter(0);
        everyMove.startUpdatingLocation();
        // The exact count 6 means one report per sentence. By then the filtered replay has passed
        // the last sentence.
        QTRY_COMPARE(unfiltered.locations.size(), 6);
        QList<double> north;
        for (const Location &location : recorder.locations)
            north << qRound((location.coordinate.latitude() - 51.5) * 60 * 1852);
        QCOMPARE(north, (QList<double>{0, 6, 12}));
        QVERIFY(recorder.errors.isEmpty());   // the end of a replay is no failure
    }

    void failures_data()
    {
        // The enum answer is stored as int so it fits a plain test column.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("askFirst");
        QTest::addColumn<QString>("replayFile");
        QTest::addColumn<int>("code");
        // Denial yields code 1 whether the answer comes before or after startUpdatingLocation.
        QTest::newRow("denied, asked before start") << int(LocationManager::Denied) << true << demoTrack() << 1;
        QTest::newRow("denied, asked after start") << int(LocationManager::Denied) << false << demoTrack() << 1;
        // No source can start: the position service is out of reach.
        QTest::newRow("replay file missing") << int(LocationManager::AuthorizedWhenInUse) << true
                                             << QStringLiteral("/nonexistent/track.nmea") << 2;
    }
    void failures()
    {
        QFETCH(int, answer);
        QFETCH(bool, askFirst);
        QFETCH(QString, replayFile);
        QFETCH(int, code);
        // The next authorization request gets this answer. init clears it before the following
        // row.
        LocationManager::setAuthorizationAnswerForTesting(LocationManager::AuthorizationStatus(answer));
        Recorder recorder;
        LocationManager manager;
        manager.setDelegate(&recorder);
        manager.setReplayFile(replayFile);
        if (askFirst)
            manager.requestWhenInUseAuthorization();
        manager.startUpdatingLocation();
        if (!askFirst) {
            // One event pass: a start without an answer must not report anything yet.
            QCoreApplication::processEvents();
            QVERIFY(recorder.errors.isEmpty());   // nothing before the person has answered
            manager.requestWhenInUseAuthorization();
        }
        // Waits for exactly one error with the expected code.
        QTRY_COMPARE(recorder.errors, QList<int>{code});
        QCoreApplication::processEvents();
        // Another event pass must not add a second report of the same failure.
        QCOMPARE(recorder.errors, QList<int>{code});
        QVERIFY(recorder.locations.isEmpty());
    }
};

// The test runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLocationManager)
#include "tst_locationmanager.moc"
