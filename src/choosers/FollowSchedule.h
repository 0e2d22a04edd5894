#pragma once

#include <QRandomGenerator>
#include <QtGlobal>

class Clock;

// When a screen that follows a cloud playlist asks the service again. About once per base
// interval, each wait moved by up to a fifth either way so that screens started together (a
// power cut, a morning switch-on) drift apart instead of calling in step; while the service
// cannot be reached the wait doubles, up to ten times the base, and the first answer brings it
// back to the base. Measured on the clock's monotonic reading only.
class FollowSchedule {
public:
    static constexpr qint64 DefaultBaseMs = 60000;
    static constexpr int LongestFactor = 10;
    // A fifth of a wait, either way.
    static constexpr int JitterDivisor = 5;

    // `seed` makes the jitter of one screen differ from another's (tests fix it).
    FollowSchedule(const Clock& clock, qint64 baseMs, quint32 seed);

    // Following starts (or resumes at start-up): the first check comes after a jittered base.
    void Start();
    // The service answered: the next check after a jittered base.
    void Answered();
    // No answer (or not the service's): the wait before the next check grows.
    void Unreachable();

    qint64 BaseMs() const { return mBaseMs; }
    // The wait, before jitter, that the last Start, Answered or Unreachable chose.
    qint64 PlainWaitMs() const { return mPlainWaitMs; }
    // Checks that found no service since the last answer.
    int Failures() const { return mFailures; }
    // Monotonic milliseconds of the next check.
    qint64 DueAtMs() const { return mDueAtMs; }
    // Milliseconds from now until then; 0 once due.
    qint64 WaitMs() const;
    bool Due() const { return WaitMs() == 0; }

private:
    void ScheduleAfter(qint64 plainMs);

    const Clock& mClock;
    qint64 mBaseMs;
    QRandomGenerator mRandom;
    int mFailures = 0;
    qint64 mPlainWaitMs = 0;
    qint64 mDueAtMs = 0;
};
