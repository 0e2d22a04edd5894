#pragma once

#include "playlist/PlaylistModel.h"

#include <QtGlobal>

// The sequencer's decisions, apart from the window that acts on them.
namespace SegmentSequence {
// The row after `current` (-1: none played yet) in a playlist of `rowCount` rows, looping after
// the last; -1 when there is nothing to play.
int NextRow(int current, int rowCount);

// Which player a segment gets: education and marketing videos share the service video player.
enum class Player { None, File, ZUNO, YouTube };
Player PlayerFor(Segment::Type type);
} // namespace SegmentSequence

// The right-arrow rule: at most one skip per whole second of the monotonic clock, never while a
// step is pending. A step of the wall clock neither refuses the arrow nor lets it through twice.
class SkipRule {
public:
    // `nowMs` in monotonic milliseconds. Accepting records the skip.
    bool Accept(qint64 nowMs, bool stepPending);
    // The last accepted skip, in whole seconds of the monotonic clock; 0 before the first.
    qint64 LastSkipCommand() const { return mLastSkipCommand; }
    // The first moment a skip refused for its second would be accepted.
    qint64 NextAcceptMs() const { return (mLastSkipCommand + 1) * 1000 + 1; }

private:
    qint64 mLastSkipCommand = 0;
};
