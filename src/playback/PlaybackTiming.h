#pragma once

#include <QtGlobal>

// The clock and the waiting times of the players.
namespace PlaybackTiming {
// Now, in seconds since 1970-01-01 00:00 UTC with fractions.
double Now();

// The players' 10-second rules: how long a segment may take to start, how long a short movie
// keeps the screen, how long a playing movie may stand still. 10000 ms in the program.
int GiveUpMs();
// Test setting: shortens (or restores) every rule above at once. Only tests call it.
void SetGiveUpMs(int ms);
// True once `startTime` + the give-up time is earlier than `now`.
bool Expired(double startTime, double now);

// A volume of 0..100 on the movie player's 0..255 scale, cut toward zero (100 -> 255, 50 -> 127).
int MovieVolume(int percent);
} // namespace PlaybackTiming
