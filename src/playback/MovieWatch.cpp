#include "playback/MovieWatch.h"

#include "playback/PlaybackTiming.h"

void MovieWatch::PlayReported(double now) {
    mStatus = Playing;
    mLastProgress = now;
}

void MovieWatch::StopReported() {
    mStatus = Stopped;
}

void MovieWatch::ErrorReported() {
    mStatus = Stopped;
    mFailed = true;
}

void MovieWatch::PositionChanged(qint64 position, double now) {
    if (position != mPosition) {
        mPosition = position;
        mLastProgress = now;
    }
}

bool MovieWatch::CheckStall(double now) {
    if (mStatus != Playing || !PlaybackTiming::Expired(mLastProgress, now))
        return false;
    mStatus = Stopped;
    return true;
}
