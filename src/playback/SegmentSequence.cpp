/*
 * Makes the sequencer's small decisions: which row comes next, which player a segment type needs,
 * and whether a skip is accepted.
 */
#include "playback/SegmentSequence.h"

namespace SegmentSequence {

int NextRow(int current, int rowCount) {
    if (rowCount <= 0)
        return -1;
    // An out-of-range current also restarts at 0: with 3 rows, current 2 gives 0 and current 1
    // gives 2.
    if (current < 0 || current >= rowCount - 1)
        return 0;
    return current + 1;
}

Player PlayerFor(Segment::Type type) {
    switch (type) {
    case Segment::Type::MovieFile:
        return Player::File;
    case Segment::Type::Education:
    case Segment::Type::Marketing:
        return Player::ZUNO;
    case Segment::Type::YouTube:
        return Player::YouTube;
    case Segment::Type::Unknown:
        break;
    }
    return Player::None;
}

} // namespace SegmentSequence

bool SkipRule::Accept(qint64 nowMs, bool stepPending) {
    if (stepPending || nowMs < NextAcceptMs())
        return false;
    // Kept in whole seconds: a skip at 2500 ms records 2, so the next one is accepted from 3001
    // ms.
    mLastSkipCommand = nowMs / 1000;
    return true;
}
