// What the backend prints for the messages it "sends": a person's code at once, a flood only up to a
// burst a window, and the count of those not shown once the window is over, so no message goes
// unmentioned. The window is shrunk and the clock set by the test.
#include "SmsOutbox.h"

#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int kLines = 5;
constexpr qint64 kWindowMs = 200; // a line's share: 40 ms

QByteArray codeLine(const QByteArray &number, const QString &code)
{
    return "SMS to +44 " + number + ": Your Quorvantel one-time password is " + code.toLatin1();
}

// The count a line of those not shown gives; -1 for another line.
qint64 notShownIn(const QByteArray &line)
{
    static const QRegularExpression notShown(QStringLiteral("^SMS: (\\d+) more messages? not shown"));
    const QRegularExpressionMatch match = notShown.match(QString::fromLatin1(line));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

class TestSmsOutbox : public QObject
{
    Q_OBJECT

private slots:
    void floodShowsTheBurstThenItsCount_data();
    void floodShowsTheBurstThenItsCount();
    void longFloodIsCountedOnceAWindow();
};

void TestSmsOutbox::floodShowsTheBurstThenItsCount_data()
{
    QTest::addColumn<bool>("noCodeAfter");
    QTest::newRow("count said by itself") << true;
    QTest::newRow("count said before the next code") << false;
}

void TestSmsOutbox::floodShowsTheBurstThenItsCount()
{
    QFETCH(bool, noCodeAfter);
    QList<QByteArray> printed;
    qint64 now = 0;
    SmsOutbox outbox;
    outbox.setClock([&now] { return now; });
    outbox.setPrinter([&printed](const QByteArray &line) { printed.append(line); });
    outbox.setShownRate(kLines, kWindowMs);

    // A flood at one instant: the burst is printed, every message kept.
    constexpr int kFlood = 100;
    QStringList codes;
    for (int i = 0; i < kFlood; ++i)
        codes.append(outbox.sendOneTimePassword(QStringLiteral("44"), QString::number(7510000000LL + i)));
    QCOMPARE(outbox.sent().size(), kFlood);
    QCOMPARE(printed.size(), kLines);
    for (int i = 0; i < kLines; ++i)
        QCOMPARE(printed.at(i), codeLine(QByteArray::number(7510000000LL + i), codes.at(i)));

    // A line's share of the window later a person's code shows at once; the flood's next is counted.
    now += kWindowMs / kLines;
    const QString person = outbox.sendOneTimePassword(QStringLiteral("+44"), QStringLiteral("7400 777777"));
    outbox.sendOneTimePassword(QStringLiteral("44"), QStringLiteral("7519999999"));
    QCOMPARE(printed.mid(kLines), QList<QByteArray>{codeLine("7400777777", person)});

    // The window since the first not shown is over: one line says how many, then a code shows.
    now = kWindowMs;
    const QByteArray count = "SMS: 96 more messages not shown (more than 5 a minute)";
    if (noCodeAfter)
        QTRY_COMPARE_WITH_TIMEOUT(printed.value(kLines + 1), count, 10000);
    const QString later = outbox.sendOneTimePassword(QStringLiteral("44"), QStringLiteral("7400888888"));
    QCOMPARE(printed.mid(kLines + 1), (QList<QByteArray>{count, codeLine("7400888888", later)}));
}

// A code every millisecond for three windows: the lines shown and the counts add up to every
// message, the counts come a window apart at least, and the last is said when the outbox goes
// (the backend stops).
void TestSmsOutbox::longFloodIsCountedOnceAWindow()
{
    QList<QByteArray> printed;
    QList<qint64> countsAt;
    qint64 now = 0;
    constexpr qint64 kFloodMs = 3 * kWindowMs + 50;
    {
        SmsOutbox outbox;
        outbox.setClock([&now] { return now; });
        outbox.setPrinter([&](const QByteArray &line) {
            printed.append(line);
            if (notShownIn(line) >= 0)
                countsAt.append(now);
        });
        outbox.setShownRate(kLines, kWindowMs);
        for (now = 0; now < kFloodMs; ++now)
            outbox.sendOneTimePassword(QStringLiteral("44"), QString::number(7510000000LL + now));
    }
    qint64 shown = 0;
    qint64 counted = 0;
    for (const QByteArray &line : std::as_const(printed)) {
        const qint64 notShown = notShownIn(line);
        if (notShown >= 0)
            counted += notShown;
        else
            ++shown;
    }
    QCOMPARE(shown + counted, kFloodMs);
    QVERIFY2(shown <= kLines + kFloodMs * kLines / kWindowMs, qPrintable(QString::number(shown)));
    QCOMPARE(countsAt.size(), 4); // three windows over, and the last part when the outbox went
    for (qsizetype i = 1; i + 1 < countsAt.size(); ++i)
        QVERIFY(countsAt.at(i) - countsAt.at(i - 1) >= kWindowMs);
    QCOMPARE(countsAt.last(), kFloodMs);
}

QTEST_GUILESS_MAIN(TestSmsOutbox)
#include "tst_smsoutbox.moc"
