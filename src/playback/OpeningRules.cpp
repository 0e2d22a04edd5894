#include "playback/OpeningRules.h"

namespace OpeningRules {

bool AutomaticStartDue(Showing now, bool open) {
    return now == Showing::Nothing || (now == Showing::Black && open);
}

Showing AutomaticStart(bool open) {
    return open ? Showing::Automatic : Showing::Black;
}

Act AtOpening(Showing now, bool autoplay) {
    // A black window is there only because automatic playback was held back: it gives way even
    // if automatic playback was turned off since.
    if (now == Showing::Black || (now == Showing::Nothing && autoplay))
        return Act::StartProgramme;
    return Act::Nothing;
}

Act AtClosing(Showing now) {
    return now == Showing::Automatic ? Act::ShowBlack : Act::Nothing;
}

bool PrepareBeforeOpening(Showing now, bool autoplay) {
    return AtOpening(now, autoplay) == Act::StartProgramme;
}

bool DisplaySleeps(Showing now) {
    return now == Showing::Black;
}

} // namespace OpeningRules
