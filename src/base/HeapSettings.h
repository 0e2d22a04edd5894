#pragma once

// How the C library's heap is run in this process. Call first thing in main, before any thread.
namespace HeapSettings {
// Two heap arenas instead of one per thread that ever allocated (glibc's default allows 8 per
// core). Playback's many short-lived media threads each leave freed frame and buffer memory in
// an arena of their own, which the process keeps: with two, a playback soak stayed some 20 MB
// lower and grew a third as much over 600 segment changes.
void Apply();
} // namespace HeapSettings
