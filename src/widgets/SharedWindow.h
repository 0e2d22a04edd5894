#pragma once

#include <QPointer>

// One shared instance per window class: created on first use, forgotten when the window closes
// (windows using this set Qt::WA_DeleteOnClose).
template <typename W> class SharedWindow {
public:
    static W* instance() {
        if (slot().isNull())
            slot() = new W();
        return slot().data();
    }
    // The open instance, or nullptr; never creates one.
    static W* existing() { return slot().data(); }

protected:
    // For a window its owner creates with new: makes it the one existing() answers.
    static void Register(W* window) { slot() = window; }

private:
    static QPointer<W>& slot() {
        static QPointer<W> window;
        return window;
    }
};
