/*
 * Keeps one due time on the clock's monotonic reading: Start, Answered and Unreachable each pick a
 * plain wait, ScheduleAfter adds the jitter, and WaitMs counts down to it.
 */
#include "choosers/FollowSchedule.h"

#include "base/Clock.h"

#include <algorithm>

FollowSchedule::FollowSchedule(const Clock& clock, qint64 baseMs, quint32 seed)
    : mClock(clock), mBaseMs(std::max<qint64>(1, baseMs)), mRandom(seed) {
    mDueAtMs = mClock.MonotonicMs();
}

void FollowSchedule::Start() {
    mFailures = 0;
    ScheduleAfter(mBaseMs);
}

void FollowSchedule::Answered() {
    mFailures = 0;
    ScheduleAfter(mBaseMs);
}

void FollowSchedule::Unreachable() {
    ++mFailures;
    const qint64 longest = mBaseMs * LongestFactor;
    qint64 wait = mBaseMs;
    // With a 60000 base, one failure waits 120000 and four reach 960000, which the min below cuts
    // to the 600000 longest; doubling stops once the longest is reached.
    for (int i = 0; i < mFailures && wait < longest; ++i)
        wait *= 2;
    ScheduleAfter(std::min(wait, longest));
}

void FollowSchedule::ScheduleAfter(qint64 plainMs) {
    mPlainWaitMs = plainMs;
    const qint64 spread = plainMs / JitterDivisor;
    const qint64 jitter = spread > 0 ? mRandom.bounded(-spread, spread + 1) : 0;
    mDueAtMs = mClock.MonotonicMs() + plainMs + jitter;
}

qint64 FollowSchedule::WaitMs() const {
    return std::max<qint64>(0, mDueAtMs - mClock.MonotonicMs());
}
