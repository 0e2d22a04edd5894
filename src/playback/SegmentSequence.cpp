#include "playback/SegmentSequence.h"

#include <cmath>

namespace SegmentSequence {

int NextRow(int current, int rowCount) {
    if (rowCount <= 0)
        return -1;
    if (current < 0 || current >= rowCount - 1)
        return 0;
    return current + 1;
}

Player PlayerFor(int kind) {
    switch (kind) {
    case 0:
        return Player::File;
    case 1:
    case 3:
        return Player::ZUNO;
    case 2:
        return Player::YouTube;
    default:
        return Player::None;
    }
}

} // namespace SegmentSequence

bool SkipRule::Accept(double now, bool stepPending) {
    if (stepPending || !(now > double(mLastSkipCommand) + 1.0))
        return false;
    mLastSkipCommand = qint64(std::floor(now));
    return true;
}
