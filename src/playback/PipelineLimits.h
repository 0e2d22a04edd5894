#pragma once

// Limits on what each movie player's media pipeline holds ahead of the picture on screen.
//
// Qt's player decodes into two queues of up to 10 MB each (three 1080p pictures) in front of
// its video sink, and GStreamer's H.264 decoder runs one frame thread per core, each holding a
// picture of its own. A player prepared ahead fills all of that while it waits, paused, for its
// turn. The queues are cut to one picture each and the decoder to one thread: on this project's
// 2-core machine one 1080p player then held about 25 MB less while playing, a prepared one as much
// again.
//
// Qt 6.4 exposes neither setting; every element a media pipeline of this process adds is looked
// at as it is added and set by its kind and its name in Qt's pipeline. Should either name
// change, nothing is set and playback goes on as Qt makes it.
namespace PipelineLimits {
// Installs the limits for every media pipeline made afterwards. Call before the first media
// player exists; later calls do nothing.
void Install();

inline constexpr int VideoQueueFrames = 1;
inline constexpr int DecoderThreads = 1;
} // namespace PipelineLimits
