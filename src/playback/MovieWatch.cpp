/*
 * The watch keeps the status and the time the position last moved. A play report or a real
 * position change resets that time, and CheckStall turns a stalled Playing into Stopped.
 */
#include "playback/MovieWatch.h"

#include "playback/PlaybackTiming.h"

void MovieWatch::PlayReported(qint64 nowMs) {
    mStatus = Playing;
    mLastProgress = nowMs;
}

void MovieWatch::StopReported() {
    mStatus = Stopped;
}

void MovieWatch::ErrorReported() {
    mStatus = Stopped;
    mFailed = true;
}

void MovieWatch::PositionChanged(qint64 position, qint64 nowMs) {
    // A repeated position report with the same value is no progress.
    if (position != mPosition) {
        mPosition = position;
        mLastProgress = nowMs;
    }
}

bool MovieWatch::CheckStall(qint64 nowMs) {
    if (mStatus != Playing || !PlaybackTiming::Expired(mLastProgress, nowMs))
        return false;
    mStatus = Stopped;
    return true;
}
