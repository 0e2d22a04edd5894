#pragma once

class QWidget;

namespace WindowLevel {
// Keeps a window above the others (true) or puts it back on the normal level (false).
void TopMost(QWidget* window, bool onTop);
} // namespace WindowLevel
