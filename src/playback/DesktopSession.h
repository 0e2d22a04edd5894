#pragma once

class QDBusError;
struct _XDisplay;

// What the parts that speak to the desktop (keeping the screen awake, putting it to sleep) share.
namespace DesktopSession {

// The asked service is not there (not running, or not of this desktop): ask the next one.
bool ServiceAbsent(const QDBusError& error);

// The X display of the program's windows; none on Wayland or without a display.
_XDisplay* X11Display();

} // namespace DesktopSession
