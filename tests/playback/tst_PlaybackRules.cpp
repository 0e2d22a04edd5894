#include "playback/MovieWatch.h"
#include "playback/PlaybackTiming.h"
#include "playback/SegmentSequence.h"

#include <QtTest>

// The sequencer's and players' decisions, without windows or media.
class PlaybackRulesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { PlaybackTiming::SetGiveUpMs(10000); }

    void nextRow_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("next");
        QTest::newRow("empty playlist, nothing played") << -1 << 0 << -1;
        QTest::newRow("empty playlist after playing") << 2 << 0 << -1;
        QTest::newRow("first step") << -1 << 3 << 0;
        QTest::newRow("middle") << 0 << 3 << 1;
        QTest::newRow("last loops") << 2 << 3 << 0;
        QTest::newRow("one row repeats") << 0 << 1 << 0;
        QTest::newRow("rows gone past current") << 5 << 3 << 0;
    }
    void nextRow() {
        QFETCH(int, current);
        QFETCH(int, rows);
        QFETCH(int, next);
        QCOMPARE(SegmentSequence::NextRow(current, rows), next);
    }

    void playerForKind() {
        using P = SegmentSequence::Player;
        const auto playerFor = [](const char* kind) {
            return SegmentSequence::PlayerFor(Segment::TypeOf(QString::fromLatin1(kind)));
        };
        QCOMPARE(playerFor("0"), P::File);
        QCOMPARE(playerFor("1"), P::ZUNO);
        QCOMPARE(playerFor("2"), P::YouTube);
        QCOMPARE(playerFor("3"), P::ZUNO);
        QCOMPARE(playerFor("7"), P::None);
        QCOMPARE(playerFor("-1"), P::None);
        // A cell is read as a number: nothing or text is 0, a fraction is cut.
        QCOMPARE(playerFor(""), P::File);
        QCOMPARE(playerFor("abc"), P::File);
        QCOMPARE(playerFor("3.9"), P::ZUNO);
        QCOMPARE(playerFor(" 2x"), P::YouTube);
    }

    // At most one skip per whole second of the monotonic clock, never while a step is pending.
    void skipRule() {
        SkipRule rule;
        QCOMPARE(rule.LastSkipCommand(), 0);
        QVERIFY(!rule.Accept(1000200, true)); // step pending
        QVERIFY(rule.Accept(1000200, false));
        QCOMPARE(rule.LastSkipCommand(), 1000);
        QVERIFY(!rule.Accept(1000900, false)); // same whole second
        QVERIFY(!rule.Accept(1001000, false)); // not yet past the second's start
        QCOMPARE(rule.NextAcceptMs(), 1001001);
        QVERIFY(rule.Accept(1001001, false)); // next whole second
        QCOMPARE(rule.LastSkipCommand(), 1001);
        QVERIFY(!rule.Accept(1005000, true));
        QVERIFY(rule.Accept(1005000, false));
        QCOMPARE(rule.LastSkipCommand(), 1005);
    }

    void movieVolume() {
        QCOMPARE(PlaybackTiming::MovieVolume(100), 255);
        QCOMPARE(PlaybackTiming::MovieVolume(50), 127);
        QCOMPARE(PlaybackTiming::MovieVolume(33), 84);
        QCOMPARE(PlaybackTiming::MovieVolume(0), 0);
    }

    void giveUpTime() {
        QCOMPARE(PlaybackTiming::GiveUpMs(), 10000);
        QVERIFY(!PlaybackTiming::Expired(100000, 110000));
        QVERIFY(PlaybackTiming::Expired(100000, 110001));
        QCOMPARE(PlaybackTiming::LeftMs(100000, 104000), 6000);
        QCOMPARE(PlaybackTiming::LeftMs(100000, 120000), 0);
        PlaybackTiming::SetGiveUpMs(500);
        QVERIFY(PlaybackTiming::Expired(100000, 100600));
    }

    void movieStatus() {
        MovieWatch watch;
        QCOMPARE(watch.MovieStatus(), 0);
        watch.SetMovieStatus(MovieWatch::StartRequested);
        watch.PlayReported(50000);
        QCOMPARE(watch.MovieStatus(), 2);
        watch.StopReported();
        QCOMPARE(watch.MovieStatus(), 3);

        // A media error while playing is the stop report.
        MovieWatch failing;
        failing.PlayReported(50000);
        failing.ErrorReported();
        QCOMPARE(failing.MovieStatus(), 3);
    }

    // A playing movie whose position stands still for the give-up time counts as stopped.
    void stall() {
        MovieWatch watch;
        watch.PlayReported(100000);
        watch.PositionChanged(0, 100000);
        watch.PositionChanged(500, 105000);
        QVERIFY(!watch.CheckStall(114900)); // moved 9.9 s ago
        watch.PositionChanged(500, 114000); // same position: no progress
        QVERIFY(!watch.CheckStall(115000));
        QCOMPARE(watch.MovieStatus(), 2);
        QVERIFY(watch.CheckStall(115100));
        QCOMPARE(watch.MovieStatus(), 3);

        // Only a playing movie can stall.
        MovieWatch waiting;
        waiting.SetMovieStatus(MovieWatch::StartRequested);
        QVERIFY(!waiting.CheckStall(qint64(1) << 50));
        QCOMPARE(waiting.MovieStatus(), 1);
    }
};

QTEST_GUILESS_MAIN(PlaybackRulesTest)
#include "tst_PlaybackRules.moc"
