#include "playback/KeyboardState.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <chrono>

namespace {
qint64 (*gClock)() = nullptr;
// The playback window polls every 30 ms; a gap this long means nothing was polling (the GUI
// thread may stall for about a second on a broken movie, and a tap then must still count).
constexpr qint64 PollingGapMs = 2000;
} // namespace

KeyboardState::KeyboardState(QObject* parent) : QObject(parent) {
    // Qt drops the filter from the application when it is deleted.
    QCoreApplication::instance()->installEventFilter(this);
}

void KeyboardState::SetClock(qint64 (*msNow)()) {
    gClock = msNow;
}

qint64 KeyboardState::Now() {
    if (gClock)
        return gClock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool KeyboardState::Polling(qint64 now) const {
    return mLastPoll >= 0 && now - mLastPoll <= PollingGapMs;
}

bool KeyboardState::AsyncKeyDown(int keyCode) {
    const qint64 now = Now();
    // Taps left from before polling began (Escape closing a message in the main window) are not
    // for this poll.
    if (!Polling(now))
        mTapped.clear();
    mLastPoll = now;
    const bool tapped = mTapped.remove(keyCode);
    return mHeld.contains(keyCode) || tapped;
}

int KeyboardState::CodeFor(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Escape:
        return Escape;
    case Qt::Key_Left:
        return LeftArrow;
    case Qt::Key_Right:
        return RightArrow;
    default:
        return -1;
    }
}

bool KeyboardState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat sends release/press pairs while the key stays down.
        if (key->isAutoRepeat())
            break;
        const int code = CodeFor(key->key());
        if (code < 0)
            break;
        if (event->type() == QEvent::KeyPress) {
            mHeld.insert(code);
            if (Polling(Now()))
                mTapped.insert(code);
        } else
            mHeld.remove(code);
        break;
    }
    case QEvent::ApplicationStateChange:
        // Focus went to another program: a key released there is never seen here.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
            Qt::ApplicationActive)
            Clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
