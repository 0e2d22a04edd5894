#pragma once

class QWidget;

namespace PlaylistModule {
// Keeps a window above the others (true) or puts it back on the normal level (false).
void TopMost(QWidget* window, bool onTop);
} // namespace PlaylistModule
