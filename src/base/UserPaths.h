#pragma once

#include "base/Outcome.h"

#include <QString>

// The folders the program keeps things in.
namespace UserPaths {
// The program's private temporary folder: a child of the system temporary folder made with
// mkdtemp (a name nobody can take in advance), mode 0700, owned by the user and not a symbolic
// link. Its path is recorded in ~/.cache/Reelmont/temporary-folder and used again while it is
// still so, by every copy of the program. Created on first use. A failure when it cannot be
// made or recorded.
Outcome<QString> TemporaryFolder();
// Where the single-instance lock and the hand-over socket live: "reelmont" in the session's
// runtime folder ($XDG_RUNTIME_DIR, one per user whatever TMPDIR says), or the private
// temporary folder when there is no usable runtime folder. A failure when neither can be made
// safe.
Outcome<QString> RuntimeFolder();
// What the user can do when RuntimeFolder finds no place, for the alert that says so.
QString RuntimeFolderAdvice();
// The downloaded service videos: ~/.cache/Reelmont/ReelmontContent (owner-only), kept across
// reboots and out of the way of temporary-folder cleaning. Created on first use.
Outcome<QString> ContentFolder();
// The "Reelmont" child of the application-support folder (~/.local/share/Reelmont).
QString DataFolder();
// The documents folder.
QString DocumentsFolder();
// The videos folder (~/Videos, or as the desktop's user folders name it).
QString MoviesFolder();
// The program's resources folder (<prefix>/share/reelmont, found from the executable).
QString ResourcesFolder();
} // namespace UserPaths
