#pragma once

#include <QtGlobal>

// The waiting times of the players, on the monotonic clock (base/Clock.h).
namespace PlaybackTiming {
// The players' 10-second rules: how long a segment may take to start, how long a short movie
// keeps the screen, how long a playing movie may stand still. 10000 ms in the program.
int GiveUpMs();
// Test setting: shortens (or restores) every rule above at once. Only tests call it.
void SetGiveUpMs(int ms);
// True once `startMs` + the give-up time is earlier than `nowMs` (monotonic milliseconds).
bool Expired(qint64 startMs, qint64 nowMs);
// Milliseconds from `nowMs` until `startMs` + the give-up time; 0 once it has passed.
qint64 LeftMs(qint64 startMs, qint64 nowMs);

// A volume of 0..100 on the movie player's 0..255 scale, cut toward zero (100 -> 255, 50 -> 127).
int MovieVolume(int percent);
} // namespace PlaybackTiming
