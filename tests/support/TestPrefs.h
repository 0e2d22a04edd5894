#pragma once

#include "base/Prefs.h"

// The preferences store of a test program, made once and kept for the whole program as the
// application object keeps the program's: every context a test builds (the stand-in's, the
// editor's, its own) hands on this one store, so what a test sets here is what the parts read.
// Tests that run the application object itself use its store instead (App::Context()).
namespace TestPrefs {

// The store of the program "Reelmont" (under the test's own HOME).
inline Prefs& Store() {
    static Prefs prefs(QStringLiteral("Reelmont"));
    return prefs;
}

// Empties the store as a new one of the program: nothing set, nothing loaded, so Save fails
// (there is no file to save to until Load).
inline Prefs& Fresh() {
    Store() = Prefs(QStringLiteral("Reelmont"));
    return Store();
}

} // namespace TestPrefs
