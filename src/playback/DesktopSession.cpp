/*
 * Two helpers for the code that talks to the desktop: one sorts a session-bus error into "the
 * asked service is not here", the other finds the program's X display through Qt's native
 * interface.
 */
#include "playback/DesktopSession.h"

#include <QDBusError>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Xlib's macros after Qt's headers.
#include <X11/Xlib.h>

namespace DesktopSession {

bool ServiceAbsent(const QDBusError& error) {
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownProperty:
        return true;
    default:
        // Any other error type counts as absent only when the bus reports that the name has no
        // owner.
        return error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    }
}

_XDisplay* X11Display() {
    // Before the application object exists there is no display to ask.
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace DesktopSession
