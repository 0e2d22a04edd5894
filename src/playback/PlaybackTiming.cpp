/*
 * Holds the give-up time in one process-wide value that each rule reads, so one test setting moves
 * them all.
 */
#include "playback/PlaybackTiming.h"

#include <algorithm>

namespace PlaybackTiming {

static int gGiveUpMs = 10000;

int GiveUpMs() {
    return gGiveUpMs;
}

void SetGiveUpMs(int ms) {
    gGiveUpMs = ms;
}

bool Expired(qint64 startMs, qint64 nowMs) {
    // Equal to the limit is not yet expired.
    return startMs + gGiveUpMs < nowMs;
}

qint64 LeftMs(qint64 startMs, qint64 nowMs) {
    return std::max<qint64>(0, startMs + gGiveUpMs - nowMs);
}

int MovieVolume(int percent) {
    return int(percent / 100.0 * 255.0);
}

} // namespace PlaybackTiming
