#include "choosers/FollowSchedule.h"
#include "support/TestClock.h"

#include <QSet>
#include <QtTest>

// When a following screen asks the service again: the base interval with jitter, the back-off
// while the service cannot be reached, and only monotonic time counting.
class FollowScheduleTest : public QObject {
    Q_OBJECT
private slots:
    // Each wait is the base moved by at most a fifth either way, and screens do not agree.
    void answeredWaitsAreTheBaseWithJitter() {
        TestClock clock;
        FollowSchedule schedule(clock, FollowSchedule::DefaultBaseMs, 7);
        QSet<qint64> seen;
        for (int i = 0; i < 200; ++i) {
            schedule.Answered();
            const qint64 wait = schedule.WaitMs();
            QVERIFY2(wait >= 48000 && wait <= 72000, qPrintable(QString::number(wait)));
            seen.insert(wait);
        }
        QVERIFY(seen.size() > 50);

        FollowSchedule first(clock, FollowSchedule::DefaultBaseMs, 7);
        FollowSchedule other(clock, FollowSchedule::DefaultBaseMs, 8);
        FollowSchedule same(clock, FollowSchedule::DefaultBaseMs, 7);
        QList<qint64> a, b, c;
        for (int i = 0; i < 5; ++i) {
            first.Start();
            other.Start();
            same.Start();
            a << first.WaitMs();
            b << other.WaitMs();
            c << same.WaitMs();
        }
        QCOMPARE(a, c);
        QVERIFY(a != b);
    }

    // Unreachable: 2, 4, 8 then 10 times the base (each with its jitter); an answer brings back
    // the base.
    void backsOffWhileUnreachable() {
        TestClock clock;
        const qint64 base = 1000;
        FollowSchedule schedule(clock, base, 1);
        schedule.Start();
        QCOMPARE(schedule.PlainWaitMs(), base);
        const QList<qint64> expected{2000, 4000, 8000, 10000, 10000, 10000};
        for (int i = 0; i < expected.size(); ++i) {
            clock.Advance(schedule.WaitMs());
            QVERIFY(schedule.Due());
            schedule.Unreachable();
            QCOMPARE(schedule.Failures(), i + 1);
            QCOMPARE(schedule.PlainWaitMs(), expected[i]);
            QVERIFY(schedule.WaitMs() >= expected[i] * 4 / 5);
            QVERIFY(schedule.WaitMs() <= expected[i] * 6 / 5);
        }
        schedule.Answered();
        QCOMPARE(schedule.Failures(), 0);
        QCOMPARE(schedule.PlainWaitMs(), base);
    }

    // Due exactly when the monotonic clock reaches it; a step of the wall clock either way
    // neither brings it forward nor holds it back.
    void onlyMonotonicTimeCounts() {
        TestClock clock;
        FollowSchedule schedule(clock, FollowSchedule::DefaultBaseMs, 3);
        schedule.Start();
        const qint64 wait = schedule.WaitMs();
        clock.StepWall(24LL * 3600 * 1000);
        QCOMPARE(schedule.WaitMs(), wait);
        clock.StepWall(-48LL * 3600 * 1000);
        QCOMPARE(schedule.WaitMs(), wait);
        clock.Advance(wait - 1);
        QVERIFY(!schedule.Due());
        clock.Advance(1);
        QVERIFY(schedule.Due());
        clock.Advance(100000);
        QCOMPARE(schedule.WaitMs(), 0);
    }
};

QTEST_GUILESS_MAIN(FollowScheduleTest)
#include "tst_FollowSchedule.moc"
