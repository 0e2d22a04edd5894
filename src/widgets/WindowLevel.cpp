#include "widgets/WindowLevel.h"

#include <QWidget>

namespace WindowLevel {
void TopMost(QWidget* window, bool onTop) {
    if (!window)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing window flags hides a window; bring it back as it was.
    if (visible)
        window->show();
}
} // namespace WindowLevel
