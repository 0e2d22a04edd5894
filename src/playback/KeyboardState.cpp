#include "playback/KeyboardState.h"

#include <QGuiApplication>
#include <QKeyEvent>

KeyboardState* KeyboardState::instance() {
    static KeyboardState* state = nullptr;
    if (!state) {
        state = new KeyboardState(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(state);
    }
    return state;
}

KeyboardState::KeyboardState(QObject* parent) : QObject(parent) {}

bool KeyboardState::AsyncKeyDown(int keyCode) {
    return instance()->mHeld.contains(keyCode);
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
        if (event->type() == QEvent::KeyPress)
            mHeld.insert(code);
        else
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
