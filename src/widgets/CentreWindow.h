#pragma once

class QString;
class QWidget;

// Whether this program places its own top-level windows on a windowing system `platformName`
// (QGuiApplication::platformName()). Wayland places every top-level window itself: move() is
// ignored there and a window's position reads (0, 0), a position that was never ours.
bool ProgramPlacesWindows(const QString& platformName);
// The same for the running windowing system.
bool ProgramPlacesWindows();
// Test setting: answers ProgramPlacesWindows() as for `platformName`; empty restores the running
// one. Only tests call it.
void SetWindowPlatformName(const QString& platformName);

// Puts a window in the middle of the main screen, where the program places its windows; elsewhere
// the windowing system chooses.
void CentreWindow(QWidget* window);
