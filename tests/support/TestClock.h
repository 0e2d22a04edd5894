#pragma once

#include "base/Clock.h"

// A clock that moves only when the test moves it. Its two readings move apart when the test
// steps the wall clock alone, as the system's time service does.
class TestClock final : public Clock {
public:
    qint64 MonotonicMs() const override { return mMonotonicMs; }
    QDateTime WallNow() const override { return mWall; }

    // Real time passes: both readings move.
    void Advance(qint64 ms) {
        mMonotonicMs += ms;
        mWall = mWall.addMSecs(ms);
    }
    // The wall clock is set: only the wall reading jumps (back when negative).
    void StepWall(qint64 ms) { mWall = mWall.addMSecs(ms); }

private:
    // Far from zero, so a reading taken as "never" (0) is not mistaken for now.
    qint64 mMonotonicMs = 1'000'000'000;
    QDateTime mWall = QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);
};
