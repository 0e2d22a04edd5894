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

// The right-arrow rule: at most one skip per whole second of the clock, never while a step is
// pending.
class SkipRule {
public:
    // `now` in seconds since 1970 with fractions. Accepting records the skip.
    bool Accept(double now, bool stepPending);
    // The last accepted skip, in whole seconds since 1970; 0 before the first.
    qint64 LastSkipCommand() const { return mLastSkipCommand; }

private:
    qint64 mLastSkipCommand = 0;
};
