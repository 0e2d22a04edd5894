#pragma once

#include <QPointer>
#include <utility>

// One shared instance per window class: created on first use (with what its constructor is
// handed), forgotten when the window closes (windows using this set Qt::WA_DeleteOnClose).
template <typename W> class SharedWindow {
public:
    template <typename... Args> static W* instance(Args&&... args) {
        if (slot().isNull())
            slot() = new W(std::forward<Args>(args)...);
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
