#pragma once

#include "base/Outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <array>

// When the practice is open, read from the opening-hours text the preferences keep: the usual
// map notation's weekdays, hours and "off", e.g. "Mo-Fr 07:30-18:00; Sa 08:00-12:00".
// Rules are separated by ";"; a later rule replaces the earlier ones for the days it names; days
// no rule names are closed. A span that ends before it starts runs past midnight and belongs to
// the day it starts on. "24:00" may end a span. No text means always open.
//
// Every question takes the moment it is asked about (the wall clock, read by the caller each
// time, so a stepped clock gives the new answer) and the zone whose times of day the text means.
class OpeningHours {
public:
    // One period of a day, in minutes from the start of the day it starts on; end is after start
    // and past 1440 when the period runs into the next day.
    struct Span {
        int start = 0;
        int end = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    // Each weekday's periods, Monday first.
    using Week = std::array<QList<Span>, 7>;

    // Always open.
    OpeningHours() = default;
    // The schedule of these periods; a day without periods is closed. Periods that do not Fit
    // are left out.
    static OpeningHours FromWeek(const Week& week);
    // A period the text can say: it starts within its day and ends after it starts, less than
    // a day later; only a period from 00:00 may last the whole day.
    static bool Fits(const Span& span);

    // The schedule the text describes, or why it cannot be read (which rule, which character,
    // what was expected there). Empty or blank text is always open.
    static Outcome<OpeningHours> Parse(const QString& text);

    // No schedule: nothing is ever closed.
    bool IsAlwaysOpen() const { return mAlwaysOpen; }
    // Each day's periods in order of their start (all empty when always open).
    Week Days() const;
    // The text Parse reads back as this schedule: days with the same periods share one rule,
    // runs of days as ranges ("Mo-Fr 07:30-18:00; Sa 08:00-12:00"); empty when always open.
    QString Text() const;

    bool IsOpen(const QDateTime& when, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    // The next opening or closing after `when`, in `zone`; invalid when nothing changes within
    // the next eight days.
    QDateTime NextChange(const QDateTime& when,
                         const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    // One line for the main window: "Open now — screen off at 18:00", "Closed — screen on Monday
    // 07:30"; empty when always open.
    QString StatusLine(const QDateTime& when,
                       const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    static constexpr int LookAheadDays = 8;

private:
    bool IsOpenAtWall(const QDateTime& wall) const;

    bool mAlwaysOpen = true;
    Week mDays;
};
