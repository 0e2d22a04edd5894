#pragma once

// How the C library's heap is run in this process. Call first thing in main, before any thread.
namespace HeapSettings {
// Two heap arenas instead of one per thread that ever allocated (glibc's default allows 8 per
// core). Playback's many short-lived media threads each leave freed frame and buffer memory in
// an arena of their own, which the process keeps: with two, a playback soak stayed some 20 MB
// lower and grew a third as much over 600 segment changes.
//
// Blocks from 1 MiB up are mapped on their own and given back as soon as they are freed: a
// seamless playback benchmark's peak at 1080p fell from 338 to 260 MB.
void Apply();
inline constexpr int MmapThresholdBytes = 1 << 20;
// Hands the free pages of every arena back to the system. glibc keeps what was freed until the
// top of an arena is free beyond a threshold that large allocations (video frames) raise to tens
// of MB: a playback soak held 30-40 MB more after 500 segment changes than after a trim. Takes
// milliseconds and holds each arena's lock meanwhile: call it now and then, off the interface
// thread.
void ReturnFreeMemory();
} // namespace HeapSettings
