#include "playback/PlaybackTiming.h"

#include <QDateTime>

namespace PlaybackTiming {

static int gGiveUpMs = 10000;

double Now() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

int GiveUpMs() {
    return gGiveUpMs;
}

void SetGiveUpMs(int ms) {
    gGiveUpMs = ms;
}

bool Expired(double startTime, double now) {
    return startTime + gGiveUpMs / 1000.0 < now;
}

int MovieVolume(int percent) {
    return int(percent / 100.0 * 255.0);
}

} // namespace PlaybackTiming
