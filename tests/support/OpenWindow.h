#pragma once

#include <QApplication>
#include <QWidget>

// The top-level window of type W that is open, or closed but not yet deleted (the visible one
// first), found among the top-level windows; nullptr once none is left. Nothing in the program
// looks windows up: whoever opens one keeps it. Tests that did not open it find it here.
template <typename W> W* OpenWindow() {
    W* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* typed = qobject_cast<W*>(window)) {
            if (typed->isVisible())
                return typed;
            found = typed;
        }
    }
    return found;
}
