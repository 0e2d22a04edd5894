#pragma once

#include "playback/BackdropWindow.h"

#include <QApplication>

// The playback window that is open, or closed but not yet deleted (the visible one first), found
// among the top-level windows; nullptr once none is left. Nothing in the program looks it up:
// whoever opens it keeps it.
inline BackdropWindow* OpenPlayback() {
    BackdropWindow* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* playback = qobject_cast<BackdropWindow*>(window)) {
            if (playback->isVisible())
                return playback;
            found = playback;
        }
    }
    return found;
}
