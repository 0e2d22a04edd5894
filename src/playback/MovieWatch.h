#pragma once

#include <QtGlobal>

// Where a movie player is (`MovieStatus`) and when its segment is over, apart from the player
// control: 0 not started, 1 start requested, 2 playing, 3 stopped.
class MovieWatch {
public:
    enum Status { NotStarted = 0, StartRequested = 1, Playing = 2, Stopped = 3 };

    int MovieStatus() const { return mStatus; }
    void SetMovieStatus(int status) { mStatus = status; }

    // The movie player's reports; times are monotonic milliseconds. An error counts as a stop: not
    // every decoding failure makes the player stop on its own, and a waiting room must never be
    // left on a dead segment.
    void PlayReported(qint64 nowMs);
    void StopReported();
    void ErrorReported();
    // The movie player reported an error (the stop was no end of the movie).
    bool Failed() const { return mFailed; }
    // The playing position, to notice a movie that stands still.
    void PositionChanged(qint64 position, qint64 nowMs);

    // A movie that has been playing without its position moving for the give-up time counts as
    // stopped; call at every status tick. True when that just happened.
    bool CheckStall(qint64 nowMs);

private:
    int mStatus = NotStarted;
    bool mFailed = false;
    qint64 mPosition = -1;
    // Monotonic milliseconds.
    qint64 mLastProgress = 0;
};
