#pragma once

// What automatic playback does as the opening hours change, apart from the windows: the main
// window keeps what its playback window shows, asks these rules at each event and obeys. A
// programme started by hand is never the schedule's to end.
namespace OpeningRules {

// What the playback window of the main window shows.
enum class Showing {
    Nothing,   // no playback window: the main window is up
    Black,     // an automatic start held back outside the hours
    Automatic, // the programme, started by automatic playback or an opening
    ByHand,    // the programme, started with the play button
};

enum class Act {
    Nothing,
    StartProgramme, // a fresh automatic programme, from the first row
    ShowBlack,      // a fresh black window in place of the programme
};

// Automatic playback is due (at start, or at an opening): whether it starts now, with nothing
// showing or a black window that the opening ends; never over a programme.
bool AutomaticStartDue(Showing now, bool open);
// What it then shows: black outside the hours.
Showing AutomaticStart(bool open);
// The practice has opened.
Act AtOpening(Showing now, bool autoplay);
// The practice has closed.
Act AtClosing(Showing now);
// Half an hour before the opening: download what the programme will need.
bool PrepareBeforeOpening(Showing now, bool autoplay);
// The display may be put to sleep.
bool DisplaySleeps(Showing now);

} // namespace OpeningRules
