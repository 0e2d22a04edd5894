/*
 * Centres top-level windows on the primary screen, except on Wayland platforms, where the
 * windowing system places windows. Tests can set the platform name that the check uses.
 */
#include "widgets/CentreWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
QString& platformOverride() {
    // An empty name means no override, and ProgramPlacesWindows then asks QGuiApplication.
    static QString name;
    return name;
}
} // namespace

bool ProgramPlacesWindows(const QString& platformName) {
    // "wayland", "wayland-egl", "wayland-brcm" and the like.
    return !platformName.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

bool ProgramPlacesWindows() {
    const QString& name = platformOverride();
    return ProgramPlacesWindows(name.isEmpty() ? QGuiApplication::platformName() : name);
}

void SetWindowPlatformName(const QString& platformName) {
    platformOverride() = platformName;
}

void CentreWindow(QWidget* window) {
    if (!ProgramPlacesWindows())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the window keeps its position.
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // A 1920x1080 screen at (0, 0) and an 800x600 window give the position (560, 240).
    window->move(area.left() + (area.width() - window->width()) / 2,
                 area.top() + (area.height() - window->height()) / 2);
}
