#include "base/SystemLog.h"
#include "playback/OpeningSchedule.h"
#include "support/TestClock.h"
#include "support/TestPrefs.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The schedule against a clock the test moves: its checks run on a short real timer and read the
// test's wall clock each time, as the product's read the system's every minute. The clock starts
// on Monday 1 June 2026 at 09:00 UTC; the hours are meant in UTC.
class OpeningScheduleTest : public QObject {
    Q_OBJECT

    static constexpr int IntervalMs = 20;
    // Generous: one check interval is the promise, a loaded machine may be late.
    static constexpr int DeadlineMs = 5000;

    static void setHours(const QVariant& text) {
        TestPrefs::Store().Set(PrefKey::OpeningHours, text);
    }

private slots:
    void init() { TestPrefs::Fresh(); }

    // Closed at 09:00; the content is made ready once the opening is half an hour away, and the
    // opening itself comes within a check of the clock passing it, with no other help.
    void opensAcrossBoundaryAndPreparesBefore() {
        setHours(u"Mo-Fr 10:00-18:00"_s);
        TestClock clock;
        OpeningSchedule schedule(clock, TestPrefs::Store(), IntervalMs, nullptr, QTimeZone::utc());
        QSignalSpy opened(&schedule, &OpeningSchedule::Opened);
        QSignalSpy closed(&schedule, &OpeningSchedule::Closed);
        QSignalSpy prepare(&schedule, &OpeningSchedule::PrepareDue);
        QSignalSpy line(&schedule, &OpeningSchedule::StatusLineChanged);
        QVERIFY(!schedule.IsOpen());
        QCOMPARE(schedule.StatusLine(), u"Closed \u2014 screen on at 10:00"_s);

        clock.Advance(29 * 60 * 1000); // 09:29: still more than 30 min away
        schedule.Check();
        QCOMPARE(prepare.size(), 0);
        clock.Advance(2 * 60 * 1000); // 09:31
        QTRY_COMPARE_WITH_TIMEOUT(prepare.size(), 1, DeadlineMs);
        QVERIFY(!schedule.IsOpen());
        // Once per closed period.
        clock.Advance(60 * 1000);
        schedule.Check();
        QCOMPARE(prepare.size(), 1);

        clock.Advance(28 * 60 * 1000 + 1); // 10:00 and a millisecond
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, DeadlineMs);
        QVERIFY(schedule.IsOpen());
        QCOMPARE(closed.size(), 0);
        QCOMPARE(schedule.StatusLine(), u"Open now \u2014 screen off at 18:00"_s);
        QCOMPARE(line.last().first().toString(), schedule.StatusLine());

        // Closing, and the next evening's preparing comes again.
        clock.Advance(8 * 3600 * 1000);
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, DeadlineMs);
        QCOMPARE(schedule.StatusLine(), u"Closed \u2014 screen on Tuesday 10:00"_s);
        clock.Advance(15 * 3600 * 1000 + 31 * 60 * 1000); // Tuesday 09:31
        QTRY_COMPARE_WITH_TIMEOUT(prepare.size(), 2, DeadlineMs);
        QCOMPARE(opened.size(), 1);
    }

    // The wall clock is set across a boundary while monotonic time stands still (the time
    // service correcting a wrong clock after boot): the next check sees it, both ways.
    void wallClockStepAcrossBoundary_data() {
        QTest::addColumn<qint64>("step");
        QTest::addColumn<bool>("openAfter");
        // 09:00 Monday is closed for these hours.
        QTest::newRow("forward into the hours") << qint64(2 * 3600 * 1000) << true;
        QTest::newRow("back into the night") << qint64(-10 * 3600 * 1000) << false;
    }
    void wallClockStepAcrossBoundary() {
        QFETCH(qint64, step);
        QFETCH(bool, openAfter);
        setHours(u"Mo-Fr 10:00-18:00"_s);
        TestClock clock;
        // Starts open at 11:00, or closed at 09:00 for the step into the hours.
        if (!openAfter)
            clock.StepWall(2 * 3600 * 1000);
        OpeningSchedule schedule(clock, TestPrefs::Store(), IntervalMs, nullptr, QTimeZone::utc());
        QCOMPARE(schedule.IsOpen(), !openAfter);
        QSignalSpy opened(&schedule, &OpeningSchedule::Opened);
        QSignalSpy closed(&schedule, &OpeningSchedule::Closed);

        const qint64 monotonic = clock.MonotonicMs();
        clock.StepWall(step);
        QSignalSpy& expected = openAfter ? opened : closed;
        QTRY_COMPARE_WITH_TIMEOUT(expected.size(), 1, DeadlineMs);
        QCOMPARE(opened.size() + closed.size(), 1);
        QCOMPARE(schedule.IsOpen(), openAfter);
        QCOMPARE(clock.MonotonicMs(), monotonic);

        // And back again.
        clock.StepWall(-step);
        QSignalSpy& back = openAfter ? closed : opened;
        QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, DeadlineMs);
        QCOMPARE(schedule.IsOpen(), !openAfter);
    }

    // No hours, empty hours and hours that cannot be read: always open, no line, nothing told
    // however the clock moves. The unreadable text is logged once, not at every check.
    void alwaysOpenWithoutHours_data() {
        QTest::addColumn<QVariant>("hours");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no key") << QVariant() << false;
        QTest::newRow("empty") << QVariant(u""_s) << false;
        QTest::newRow("blank") << QVariant(u"  "_s) << false;
        QTest::newRow("unreadable") << QVariant(u"Mo-Fr 25:00-18:00"_s) << true;
    }
    void alwaysOpenWithoutHours() {
        QFETCH(QVariant, hours);
        QFETCH(bool, logged);
        setHours(hours);
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        TestClock clock;
        OpeningSchedule schedule(clock, TestPrefs::Store(), IntervalMs, nullptr, QTimeZone::utc());
        QSignalSpy opened(&schedule, &OpeningSchedule::Opened);
        QSignalSpy closed(&schedule, &OpeningSchedule::Closed);
        QSignalSpy prepare(&schedule, &OpeningSchedule::PrepareDue);
        QVERIFY(schedule.IsOpen());
        QVERIFY(schedule.IsAlwaysOpen());
        QVERIFY(schedule.StatusLine().isEmpty());
        // Sunday night, then a step of a day back.
        clock.Advance(6 * 24 * 3600 * 1000LL + 17 * 3600 * 1000);
        schedule.Check();
        clock.StepWall(-24 * 3600 * 1000);
        schedule.Check();
        QTest::qWait(5 * IntervalMs);
        QVERIFY(schedule.IsOpen());
        QCOMPARE(opened.size() + closed.size() + prepare.size(), 0);
        const QStringList lines = SystemLog::Captured().filter(u"opening hours"_s);
        SystemLog::SetCapture(false);
        QCOMPARE(lines.size(), logged ? 1 : 0);
    }

    // The hours are changed in the preferences (the dialog writes them) while the program runs:
    // the next check reads them.
    void changedHoursCountAtTheNextCheck() {
        TestClock clock;
        OpeningSchedule schedule(clock, TestPrefs::Store(), IntervalMs, nullptr, QTimeZone::utc());
        QSignalSpy opened(&schedule, &OpeningSchedule::Opened);
        QSignalSpy closed(&schedule, &OpeningSchedule::Closed);
        QSignalSpy line(&schedule, &OpeningSchedule::StatusLineChanged);
        QVERIFY(schedule.IsOpen());

        setHours(u"Sa 08:00-12:00"_s);
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, DeadlineMs);
        QCOMPARE(schedule.StatusLine(), u"Closed \u2014 screen on Saturday 08:00"_s);
        QCOMPARE(line.size(), 1);

        setHours(QVariant());
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, DeadlineMs);
        QVERIFY(schedule.StatusLine().isEmpty());
        QCOMPARE(line.size(), 2);
    }
};

QTEST_GUILESS_MAIN(OpeningScheduleTest)
#include "tst_OpeningSchedule.moc"
