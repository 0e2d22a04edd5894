#pragma once

#include <QDateTime>

// Where the program reads the time. Two readings, for two purposes: every interval, time-out,
// give-up and back-off is measured on the monotonic reading, which the system's time service
// never steps; the wall reading is only for where a date is the point (a cached file's age).
// A step of the wall clock (after boot, or by a person) must neither freeze nor cut anything
// short, so nothing that waits may read it.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start; never goes back, and moves at the pace of real time.
    virtual qint64 MonotonicMs() const = 0;
    // The date and time of day, in UTC. It may jump either way at any moment.
    virtual QDateTime WallNow() const = 0;

    // The system's clocks: the steady clock and the time of day.
    static const Clock& System();
};
