/*
 * Checks the download meter's two static formatters and its running speed, with no window or
 * network. Text turns received and total bytes and a speed into the shown line, and TimeLeft turns
 * seconds into the remaining-time phrase. Each data function feeds rows to the test function of
 * the same name, which compares one call per row. The speed test feeds Add timed samples and reads
 * BytesPerSecond, which gives -1 while the speed is still unknown.
 */
#include "playback/DownloadMeter.h"

#include <QtTest>

// The download display's line and the speed it shows, without a window or a network.
class DownloadMeterTest : public QObject {
    Q_OBJECT
private slots:
    void text_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("text");
        const QString p = "Downloading Content From Brenlow: ";
        QTest::newRow("nothing yet, no speed")
            << 0LL << 480000000LL << -1.0 << p + "0.0 MB of 480.0 MB";
        // The remaining 327.6 MB at 3.2 MB/s takes 102.4 s, which rounds to 2 minutes.
        QTest::newRow("with speed and minutes left")
            << 152400000LL << 480000000LL << 3.2e6
            << p + "152.4 MB of 480.0 MB \u2014 3.2 MB/s, about 2 min left";
        QTest::newRow("under a minute")
            << 470000000LL << 480000000LL << 3.2e6
            << p + "470.0 MB of 480.0 MB \u2014 3.2 MB/s, less than a minute left";
        // The remaining 2.5 GB at 0.2 MB/s takes 12500 s, over 100 minutes, so it is shown in
        // hours: 3.47 rounds to 3.
        QTest::newRow("hours, gigabytes") << 1500000000LL << 4000000000LL << 2e5
                                          << p + "1.5 GB of 4.0 GB \u2014 0.2 MB/s, about 3 h left";
        QTest::newRow("slow in kB/s")
            << 1000000LL << 2000000LL << 45000.0
            << p + "1.0 MB of 2.0 MB \u2014 45 kB/s, less than a minute left";
        // A zero speed is still shown, but with no time left.
        QTest::newRow("stalled: no estimate")
            << 1000000LL << 2000000LL << 0.0 << p + "1.0 MB of 2.0 MB \u2014 0.0 MB/s";
        QTest::newRow("total unknown")
            << 52300000LL << -1LL << 1.5e6 << p + "52.3 MB \u2014 1.5 MB/s";
        QTest::newRow("total unknown, no speed") << 0LL << -1LL << -1.0 << p + "0.0 MB";
        QTest::newRow("all in") << 480000000LL << 480000000LL << 3.2e6
                                << p + "480.0 MB of 480.0 MB \u2014 3.2 MB/s";
        QTest::newRow("more than told is capped")
            << 490000000LL << 480000000LL << -1.0 << p + "480.0 MB of 480.0 MB";
        QTest::newRow("rounds up to a gigabyte")
            << 999960000LL << 2000000000LL << -1.0 << p + "1.0 GB of 2.0 GB";
        QTest::newRow("just under a gigabyte")
            << 999940000LL << 2000000000LL << -1.0 << p + "999.9 MB of 2.0 GB";
    }
    void text() {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(double, speed);
        QFETCH(QString, text);
        QCOMPARE(DownloadMeter::Text(received, total, speed), text);
    }

    void timeLeft_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << 59LL << "less than a minute left";
        QTest::newRow("60 s") << 60LL << "about 1 min left";
        QTest::newRow("89 s") << 89LL << "about 1 min left";
        // From 90 s on, the minutes round up; 89 s is still 1.
        QTest::newRow("90 s") << 90LL << "about 2 min left";
        QTest::newRow("99 min") << 99LL * 60 << "about 99 min left";
        // At 100 minutes the count switches to hours: 6000 s is 1.67 h, rounded to 2.
        QTest::newRow("100 min") << 100LL * 60 << "about 2 h left";
        QTest::newRow("10 h") << 36000LL << "about 10 h left";
    }
    void timeLeft() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(DownloadMeter::TimeLeft(seconds), text);
    }

    // The speed is known only after a couple of seconds, follows the last few seconds (a stall
    // shows), and starts over when the count goes back (a new download step).
    void speedOverRecentSeconds() {
        DownloadMeter meter;
        QCOMPARE(meter.BytesPerSecond(), -1.0);
        qint64 bytes = 0;
        // 200000 bytes every 200 ms is 1e6 bytes per second, yet 1.8 s of samples is not enough
        // for a speed.
        for (qint64 t = 0; t <= 1800; t += 200, bytes += 200000)
            meter.Add(t, bytes);
        QCOMPARE(meter.BytesPerSecond(), -1.0);
        for (qint64 t = 2000; t <= 10000; t += 200, bytes += 200000)
            meter.Add(t, bytes);
        QCOMPARE(meter.BytesPerSecond(), 1e6);
        // Nothing more arrives: after a whole window the speed is zero.
        for (qint64 t = 10200; t <= 15000; t += 200)
            meter.Add(t, bytes);
        QVERIFY(meter.BytesPerSecond() < 1e5);
        for (qint64 t = 15200; t <= 20200; t += 200)
            meter.Add(t, bytes);
        QCOMPARE(meter.BytesPerSecond(), 0.0);
        // A count lower than the last one starts a new measurement, so the speed is unknown again.
        meter.Add(20400, 0);
        QCOMPARE(meter.BytesPerSecond(), -1.0);
    }
};

QTEST_GUILESS_MAIN(DownloadMeterTest)
#include "tst_DownloadMeter.moc"
