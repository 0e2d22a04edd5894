#include "playback/KeyboardState.h"

#include <QGuiApplication>
#include <QKeyEvent>

KeyboardState::KeyboardState(QObject* parent) : QObject(parent) {
    // Qt drops the filter from the application when it is deleted.
    QCoreApplication::instance()->installEventFilter(this);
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

void KeyboardState::ReleaseAll() {
    const QSet<int> held = std::exchange(mHeld, {});
    for (const int code : held)
        emit Released(code);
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
        // A key event that no widget takes travels up to each parent and passes this filter
        // again each time: only the first pass counts.
        if (event->type() == QEvent::KeyPress) {
            if (!mHeld.contains(code)) {
                mHeld.insert(code);
                emit Pressed(code);
            }
        } else if (mHeld.remove(code)) {
            emit Released(code);
        }
        break;
    }
    case QEvent::ApplicationStateChange:
        // Focus went to another program: a key released there is never seen here.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
            Qt::ApplicationActive)
            ReleaseAll();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
