/*
 * Tests the parser and the questions of the opening-hours schedule in a fixed zone with daylight
 * saving. The questions are whether it is open, when the state next changes, and what status line
 * to show. Texts are parsed with Read, and every question takes the moment and the zone
 * explicitly, so no answer depends on the machine's clock or zone. Other tests cover parse errors,
 * which give the rule and a 1-based character position, and writing a schedule back as normalised
 * text. They also cover the per-day list of spans in minutes and rebuilding a schedule from such a
 * week.
 */
#include "base/OpeningHours.h"
#include "support/TestClock.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed zone with daylight saving, so the answers do not depend on the machine's zone. In 2026
// its clocks go forward on Sunday 29 March at 02:00 and back on Sunday 25 October at 03:00.
const QTimeZone& Berlin() {
    // Built once and shared by every row.
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// Week of Monday 1 June 2026 unless a date is given.
QDateTime At(int day, int hour, int minute = 0) {
    // Day 1 is the Monday of the fixture week and day 7 its Sunday, so At(3, 10) is Wednesday
    // 10:00 local time.
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute), Berlin());
}
QDateTime AtDate(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Berlin());
}
// For the hour that happens twice, where a wall time alone is ambiguous.
QDateTime Utc(int month, int day, int hour, int minute) {
    // The zone is UTC+2 until the autumn change at 01:00 UTC and UTC+1 after it. So UTC 00:10 is
    // the first local 02:10 and UTC 01:10 is the second.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

OpeningHours Read(const QString& text) {
    Outcome<OpeningHours> read = OpeningHours::Parse(text);
    // Every row that calls Read expects valid text. An unreadable text is a broken row, so the run
    // aborts instead of reporting a misleading failure.
    if (!read)
        qFatal("unreadable hours %s: %s", qPrintable(text), qPrintable(read.Error()));
    return std::move(read).Value();
}

} // namespace

class OpeningHoursTest : public QObject {
    Q_OBJECT

private slots:
    // Without the zone in the system's time-zone data, every local time below would be wrong.
    void initTestCase() { QVERIFY(Berlin().isValid()); }

    // Opening is inclusive and closing exclusive: 07:30 is open, 07:29 and 18:00 are closed.
    void isOpen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<bool>("open");
        const QString week = u"Mo-Fr 07:30-18:00; Sa 08:00-12:00"_s;
        QTest::newRow("weekday inside") << week << At(3, 10) << true;
        QTest::newRow("a minute before opening") << week << At(3, 7, 29) << false;
        QTest::newRow("at closing") << week << At(3, 18) << false;
        QTest::newRow("second rule's day") << week << At(6, 11, 59) << true;
        QTest::newRow("second rule's closing") << week << At(6, 12) << false;
        QTest::newRow("day no rule names") << week << At(7, 10) << false;
        QTest::newRow("list, day left out") << u"Mo,We,Fr 08:00-12:00"_s << At(2, 10) << false;
        QTest::newRow("list, day named") << u"Mo,We,Fr 08:00-12:00"_s << At(5, 10) << true;
        // A day range may wrap past Sunday, so Friday to Monday includes Sunday (day 7) but not
        // Tuesday (day 2).
        QTest::newRow("range over the weekend") << u"Fr-Mo 10:00-14:00"_s << At(7, 12) << true;
        QTest::newRow("outside a weekend range") << u"Fr-Mo 10:00-14:00"_s << At(2, 12) << false;

        const QString lunch = u"Mo-Fr 08:00-12:00,13:00-17:00"_s;
        QTest::newRow("lunch break") << lunch << At(1, 12, 30) << false;
        QTest::newRow("after lunch") << lunch << At(1, 13) << true;

        const QString late = u"Mo-Th 16:00-01:00"_s;
        QTest::newRow("late evening") << late << At(4, 23) << true;
        // Friday 00:30 is open because Thursday's span runs until 01:00 on Friday.
        QTest::newRow("after midnight, the day before's") << late << At(5, 0, 30) << true;
        QTest::newRow("at the late closing") << late << At(5, 1) << false;
        QTest::newRow("day not named in the evening") << late << At(5, 16, 30) << false;
        // Monday 00:30 is closed because Sunday, which would own the span reaching into Monday, is
        // not named.
        QTest::newRow("Monday early, Sunday not named") << late << At(1, 0, 30) << false;
        QTest::newRow("Sunday night into Monday") << u"Su 20:00-02:00"_s << At(1, 1, 59) << true;
        QTest::newRow("Monday after Sunday's close") << u"Su 20:00-02:00"_s << At(1, 2) << false;
        QTest::newRow("Sunday's own early hours") << u"Su 20:00-02:00"_s << At(7, 1) << false;

        // A later rule that names a day replaces everything an earlier rule gave that day,
        // including with "off".
        QTest::newRow("off replaces a range")
            << u"Mo-Fr 08:00-18:00; We off"_s << At(3, 10) << false;
        QTest::newRow("off leaves the others")
            << u"Mo-Fr 08:00-18:00; We off"_s << At(4, 10) << true;
        QTest::newRow("later rule replaces, not adds")
            << u"Mo-Fr 08:00-18:00; We 08:00-12:00"_s << At(3, 14) << false;
        QTest::newRow("later rule's own hours")
            << u"Mo-Fr 08:00-18:00; We 08:00-12:00"_s << At(3, 10) << true;
        // A late span belongs to the day it starts on: closing Friday leaves Thursday's night.
        QTest::newRow("off keeps the night before's span")
            << u"Mo-Th 16:00-01:00; Fr off"_s << At(5, 0, 30) << true;

        QTest::newRow("24:00, last minute") << u"Sa 20:00-24:00"_s << At(6, 23, 59) << true;
        // An end of 24:00 closes at the next midnight, so Sunday 00:00 is closed.
        QTest::newRow("24:00, next midnight") << u"Sa 20:00-24:00"_s << At(7, 0) << false;
        QTest::newRow("24/7") << u"24/7"_s << At(7, 3) << true;
        QTest::newRow("no days: every day") << u"09:00-10:00"_s << At(7, 9, 30) << true;
        // An empty or blank text means no schedule, and it is open at every moment.
        QTest::newRow("empty: always open") << QString() << At(7, 3) << true;
        QTest::newRow("blank: always open") << u"  "_s << At(7, 3) << true;
        QTest::newRow("any case, spaces")
            << u" mo - fr 08:00 - 12:00 ; SA OFF"_s << At(1, 9) << true;

        // The skipped hour: a span starting in it is open from the moment the clock jumps.
        QTest::newRow("spring, after the skipped hour")
            << u"Su 02:30-10:00"_s << AtDate(3, 29, 3) << true;
        QTest::newRow("spring, before the skipped hour")
            << u"Su 02:30-10:00"_s << AtDate(3, 29, 1, 59) << false;
        // The hour that happens twice: closed at 02:30 the first time, stays closed the second.
        QTest::newRow("autumn, first 02:10") << u"Sa 20:00-02:30"_s << Utc(10, 25, 0, 10) << true;
        QTest::newRow("autumn, first 02:40") << u"Sa 20:00-02:30"_s << Utc(10, 25, 0, 40) << false;
        QTest::newRow("autumn, second 02:10") << u"Sa 20:00-02:30"_s << Utc(10, 25, 1, 10) << false;
    }
    void isOpen() {
        QFETCH(QString, text);
        QFETCH(QDateTime, when);
        QFETCH(bool, open);
        QCOMPARE(Read(text).IsOpen(when, Berlin()), open);
    }

    void nextChange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("now");
        // The invalid rows show that both 24/7 and never-open schedules give no change, and so
        // does an empty text.
        QTest::addColumn<QDateTime>("next"); // invalid: nothing changes within the look-ahead
        const QString week = u"Mo-Fr 07:30-18:00; Sa 08:00-12:00"_s;
        QTest::newRow("closing today") << week << At(3, 10) << At(3, 18);
        QTest::newRow("from closing to the next morning") << week << At(3, 18) << At(4, 7, 30);
        QTest::newRow("Friday evening to Saturday") << week << At(5, 19) << At(6, 8);
        // From Saturday 12:00, Sunday has no rule, so the next opening is Monday 07:30, day 8.
        QTest::newRow("Saturday noon over Sunday") << week << At(6, 12) << At(8, 7, 30);
        QTest::newRow("late closing tomorrow") << u"Mo-Th 16:00-01:00"_s << At(4, 20) << At(5, 1);
        QTest::newRow("late, over the weekend") << u"Mo-Th 16:00-01:00"_s << At(5, 1) << At(8, 16);
        QTest::newRow("Sunday night closes Monday") << u"Su 20:00-02:00"_s << At(7, 21) << At(8, 2);
        // Two whole days that touch at midnight count as one open stretch, so the next change is
        // Monday 00:00 rather than Sunday 00:00.
        QTest::newRow("whole days join at midnight")
            << u"Sa 00:00-24:00; Su 00:00-24:00"_s << At(6, 10) << At(8, 0);
        QTest::newRow("never closes") << u"Mo-Su 00:00-24:00"_s << At(3, 10) << QDateTime();
        QTest::newRow("never opens") << u"off"_s << At(3, 10) << QDateTime();
        QTest::newRow("always open") << QString() << At(3, 10) << QDateTime();
        // From Thursday 00:00 the next closing is Wednesday 00:00, six days on, so the look-ahead
        // reaches at least that far.
        QTest::newRow("closing six days ahead")
            << u"Mo-Su 00:00-24:00; We off"_s << At(4, 0) << At(10, 0);

        // Daylight saving: the next change is a wall time; the real time to it is an hour less
        // in spring and an hour more in autumn.
        const QString night = u"Sa 20:00-04:00"_s;
        const QDateTime springEvening = AtDate(3, 28, 22);
        // Saturday 22:00 to Sunday 04:00 is six hours by the wall clock. The spring jump makes it
        // five real hours, and the autumn repeat makes it seven.
        QTest::newRow("spring night: 5 h to 04:00")
            << night << springEvening << springEvening.addSecs(5 * 3600);
        const QDateTime autumnEvening = AtDate(10, 24, 22);
        QTest::newRow("autumn night: 7 h to 04:00")
            << night << autumnEvening << autumnEvening.addSecs(7 * 3600);
        // Friday 18:00 to Monday 07:30 is 61 h 30 min by the wall clock. The skipped hour leaves
        // 3630 minutes, which is 60 h 30 min.
        QTest::newRow("spring weekend") << u"Mo-Fr 07:30-18:00"_s << AtDate(3, 27, 18)
                                        << AtDate(3, 27, 18).addSecs((61 * 60 + 30 - 60) * 60);
        // From Sunday 01:00, adding 3600 s lands on 03:00 summer time, the moment of the jump,
        // when the 02:30 opening takes effect.
        QTest::newRow("opening in the skipped hour: at the jump")
            << u"Su 02:30-10:00"_s << AtDate(3, 29, 1) << AtDate(3, 29, 1).addSecs(3600);
        QTest::newRow("autumn, first 02:30 closes")
            << u"Sa 20:00-02:30"_s << Utc(10, 25, 0, 10) << Utc(10, 25, 0, 30);
        // After the first 02:30 the repeated hour does not reopen the span, so the next change is
        // the following Saturday at 20:00.
        QTest::newRow("autumn, no reopening in the second hour")
            << u"Sa 20:00-02:30"_s << Utc(10, 25, 0, 40) << AtDate(10, 31, 20);
    }
    void nextChange() {
        QFETCH(QString, text);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, next);
        const QDateTime found = Read(text).NextChange(now, Berlin());
        QCOMPARE(found, next);
        // The found moment must also be expressed in the zone it was asked in, not only equal in
        // time.
        if (next.isValid())
            QCOMPARE(found.timeZone(), Berlin());
    }

    void statusLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("line");
        const QString week = u"Mo-Fr 07:30-18:00"_s;
        // A change later the same day gives only the time; a change on another day names that day.
        // The past-midnight row names Tuesday, the day the closing falls on.
        QTest::newRow("open") << week << At(3, 10) << u"Open now — screen off at 18:00"_s;
        QTest::newRow("closed for the weekend")
            << week << At(5, 19) << u"Closed — screen on Monday 07:30"_s;
        QTest::newRow("closed, opens today")
            << week << At(3, 6) << u"Closed — screen on at 07:30"_s;
        QTest::newRow("open past midnight")
            << u"Mo-Th 16:00-01:00"_s << At(1, 20) << u"Open now — screen off Tuesday 01:00"_s;
        QTest::newRow("never closes") << u"24/7"_s << At(3, 10) << u"Open now"_s;
        // With no change ahead, the line gives only the current state.
        QTest::newRow("never opens") << u"off"_s << At(3, 10) << u"Closed"_s;
        // An empty text yields an empty line instead of "Open now".
        QTest::newRow("always open: no line") << QString() << At(3, 10) << QString();
    }
    void statusLine() {
        QFETCH(QString, text);
        QFETCH(QDateTime, now);
        QFETCH(QString, line);
        QCOMPARE(Read(text).StatusLine(now, Berlin()), line);
    }

    // The refusal says which rule, which character (from 1), what was expected and what was there.
    void refusesWithWhere_data() {
        // Characters are counted across the whole text, not within the rule. For example, "Mo-Fr
        // 8:00-18:00; Sa 08:00-" has 27 characters, so the end of the text is character 28.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString days = u"a weekday (Mo, Tu, We, Th, Fr, Sa, Su)"_s;
        QTest::newRow("unknown day") << u"Mx 08:00-12:00"_s
                                     << u"Rule 1, character 1: expected "_s + days +
                                            u", a time such as 08:00 or off, found \"Mx\""_s;
        QTest::newRow("unknown day ending a range")
            << u"Mo-Xy 08:00-12:00"_s
            << u"Rule 1, character 4: expected "_s + days + u", found \"Xy\""_s;
        QTest::newRow("days alone") << u"Mo-Fr"_s
                                    << u"Rule 1, character 6: expected a time such as 08:00 or off "
                                       u"after the days, found the "
                                       u"end of the text"_s;
        // The first rule's one-digit hour "8:00" is accepted, so the error lies only in the
        // unfinished second rule.
        QTest::newRow("unfinished span in the second rule")
            << u"Mo-Fr 8:00-18:00; Sa 08:00-"_s
            << u"Rule 2, character 28: expected a time such as 08:00, found the end of the text"_s;
        QTest::newRow("dot for colon")
            << u"Mo-Fr 08:00-12:00; Sa 8.00-12:00"_s
            << u"Rule 2, character 23: expected a time such as 08:00, found \"8.00-12:00\""_s;
        QTest::newRow("hour past 24")
            << u"Mo 08:00-25:00"_s
            << u"Rule 1, character 10: expected a time from 00:00 to 24:00, found \"25:00\""_s;
        // 24:00 is accepted only as an end, never as a start.
        QTest::newRow("24:00 as a start")
            << u"Mo 24:00-02:00"_s
            << u"Rule 1, character 4: expected a time from 00:00 to 23:59, found \"24:00-02:00\""_s;
        QTest::newRow("span of no length")
            << u"Mo 08:00-08:00"_s
            << u"Rule 1, character 4: expected a span that ends at another time than it starts, "
               u"found \"08:00-08:00\""_s;
        QTest::newRow("missing end")
            << u"Mo 08:00 12:00"_s
            << u"Rule 1, character 10: expected \"-\" and the time the span ends, found \"12:00\""_s;
        QTest::newRow("missing separator")
            << u"Mo 08:00-12:00 Tu 13:00-14:00"_s
            << u"Rule 1, character 16: expected \",\" and another span, \";\" and another rule, or "
               u"the end, found \"Tu\""_s;
        QTest::newRow("time after off")
            << u"Su off 10:00"_s
            << u"Rule 1, character 8: expected \";\" or the end after off, found \"10:00\""_s;
    }
    void refusesWithWhere() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const Outcome<OpeningHours> read = OpeningHours::Parse(text);
        QVERIFY(!read.Ok());
        QCOMPARE(read.Error(), message);
    }

    // The text written back from the schedule reads as the same schedule, and a text already in
    // that form comes back unchanged.
    void writesTextBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        const auto same = [](const QString& text) {
            QTest::newRow(qPrintable(text)) << text << text;
        };
        same(u"Mo-Fr 07:30-18:00; Sa 08:00-12:00"_s);
        same(u"Mo-Fr 08:00-12:00,13:00-17:00"_s);
        same(u"Mo-Th 16:00-01:00"_s);
        same(u"Mo,We,Fr 08:00-12:00; Tu,Th 13:00-19:00"_s);
        same(u"Mo-We,Fr-Su 09:00-10:00; Th 10:00-11:00"_s);
        same(u"Sa 20:00-24:00"_s);
        QTest::newRow("always open") << QString() << QString();
        QTest::newRow("closed every day") << u"off"_s << u"Mo-Su off"_s;
        QTest::newRow("24/7") << u"24/7"_s << u"Mo-Su 00:00-24:00"_s;
        // An end of 00:00 is read as the following midnight and written as 24:00.
        QTest::newRow("midnight as 00:00") << u"Sa 20:00-00:00"_s << u"Sa 20:00-24:00"_s;
        QTest::newRow("case, spaces, off")
            << u" mo - fr 08:00 - 12:00 ; SA OFF"_s << u"Mo-Fr 08:00-12:00"_s;
        // Splitting a range leaves a list, and a range over the weekend is rewritten as Mo plus
        // Fr-Su, so days are written in weekday order.
        QTest::newRow("a later rule splits a range")
            << u"Mo-Fr 08:00-18:00; We off"_s << u"Mo,Tu,Th,Fr 08:00-18:00"_s;
        QTest::newRow("periods in order of start")
            << u"Mo 13:00-17:00,08:00-12:00"_s << u"Mo 08:00-12:00,13:00-17:00"_s;
        QTest::newRow("range over the weekend")
            << u"Fr-Mo 10:00-14:00"_s << u"Mo,Fr-Su 10:00-14:00"_s;
        QTest::newRow("days without a rule's days") << u"09:00-10:00"_s << u"Mo-Su 09:00-10:00"_s;
    }
    // The written text is read back and compared as days. Rebuilding from the days gives the same
    // text, except that an always-open schedule has no days and comes back as closed every day.
    void writesTextBack() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const OpeningHours hours = Read(text);
        QCOMPARE(hours.Text(), written);
        const OpeningHours back = Read(written);
        QCOMPARE(back.IsAlwaysOpen(), hours.IsAlwaysOpen());
        QVERIFY(back.Days() == hours.Days());
        QCOMPARE(OpeningHours::FromWeek(hours.Days()).Text(),
                 hours.IsAlwaysOpen() ? u"Mo-Su off"_s : written);
    }

    // The periods of each day, as the rows of the hours dialog show them.
    void daysFromText() {
        using Span = OpeningHours::Span;
        // Spans are minutes from the start of their day, with indices 0 for Monday through 6 for
        // Sunday; 8*60 is 480 for 08:00.
        const OpeningHours::Week lunch = Read(u"Mo-Fr 08:00-12:00,13:00-17:00"_s).Days();
        for (int day = 0; day < 5; ++day)
            QVERIFY(lunch[day] == (QList<Span>{{8 * 60, 12 * 60}, {13 * 60, 17 * 60}}));
        QVERIFY(lunch[5].isEmpty() && lunch[6].isEmpty());
        // A late period belongs to the day it starts on and ends past 24:00.
        const OpeningHours::Week late = Read(u"Mo-Th 16:00-01:00"_s).Days();
        // Thursday's span is stored as 960 to 1500: 1500 minutes is 25*60, which is 01:00 on
        // Friday. Friday itself has nothing.
        QVERIFY(late[3] == (QList<Span>{{16 * 60, 25 * 60}}));
        QVERIFY(late[4].isEmpty());
        // A schedule with no text gives an empty week, the same as one where every day is off.
        QVERIFY(OpeningHours().Days() == OpeningHours::Week{});
    }

    // Periods the text cannot say are left out rather than written as text that is refused.
    void fromWeekKeepsWhatFits() {
        using Span = OpeningHours::Span;
        // These are refused: a zero-length span, a span of a full 24 h that does not start at
        // 00:00, a negative start, a start at 24:00, an end before the start, and 23:00 to 23:00
        // the next day.
        const QList<Span> wrong = {{8 * 60, 8 * 60},   {8 * 60, 32 * 60}, {-60, 60},
                                   {24 * 60, 25 * 60}, {10 * 60, 9 * 60}, {23 * 60, 47 * 60}};
        for (const Span& span : wrong)
            QVERIFY2(!OpeningHours::Fits(span), qPrintable(QString::number(span.start)));
        QVERIFY(OpeningHours::Fits({0, 24 * 60}));
        // 00:00-24:00 fits, and so does a span one minute shorter than a full day starting at
        // 23:00.
        QVERIFY(OpeningHours::Fits({23 * 60, 47 * 60 - 1}));
        OpeningHours::Week week;
        week[0] = wrong;
        week[0].append({9 * 60, 17 * 60});
        week[6] = {{23 * 60, 30 * 60}};
        // Monday keeps only the one span that fits. Sunday's 23*60 to 30*60 is written as
        // 23:00-06:00, running into Monday.
        QCOMPARE(OpeningHours::FromWeek(week).Text(), u"Mo 09:00-17:00; Su 23:00-06:00"_s);
    }

    // Nothing is remembered between questions: asked again after the wall clock is set, the
    // answer is the one for the new time, both ways.
    void followsTheClockWhenItIsSet() {
        // TestClock's wall time is moved in milliseconds: 8 h takes 11:00 to 19:00, then -13 h
        // takes it back to 06:00 the same Monday.
        TestClock clock; // Monday 1 June 2026, 11:00 in Berlin
        const OpeningHours hours = Read(u"Mo-Fr 07:30-18:00"_s);
        QVERIFY(hours.IsOpen(clock.WallNow(), Berlin()));
        QCOMPARE(hours.NextChange(clock.WallNow(), Berlin()), At(1, 18));

        clock.StepWall(8 * 3600 * 1000); // 19:00, past closing
        QVERIFY(!hours.IsOpen(clock.WallNow(), Berlin()));
        QCOMPARE(hours.NextChange(clock.WallNow(), Berlin()), At(2, 7, 30));
        // After closing, the next opening is on another day, so the line names Tuesday. At 06:00
        // the opening is the same day, so the line gives only the time.
        QCOMPARE(hours.StatusLine(clock.WallNow(), Berlin()),
                 u"Closed — screen on Tuesday 07:30"_s);

        clock.StepWall(-13 * 3600 * 1000); // 06:00, before opening
        QVERIFY(!hours.IsOpen(clock.WallNow(), Berlin()));
        QCOMPARE(hours.StatusLine(clock.WallNow(), Berlin()), u"Closed — screen on at 07:30"_s);
    }
};

QTEST_GUILESS_MAIN(OpeningHoursTest)
#include "tst_OpeningHours.moc"
