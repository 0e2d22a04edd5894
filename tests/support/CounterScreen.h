#pragma once

#include "support/Clips.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

// Reads counter clips (Clips::Counter) back from what is on the screen. Header only: the core
// fixtures have no GUI.
namespace CounterScreen {
struct Seen {
    int colour = -2; // -1 black, -2 something else
    int frame = -1;
};

inline QRgb Rgb(const Clips::Ycc& c) {
    const double y = 1.164 * (c.y - 16);
    const double r = y + 1.596 * (c.cr - 128);
    const double g = y - 0.392 * (c.cb - 128) - 0.813 * (c.cr - 128);
    const double b = y + 2.017 * (c.cb - 128);
    auto clamp = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    return qRgb(clamp(r), clamp(g), clamp(b));
}

// What a counter clip shows at a pixel of its left half and one of its right half.
inline Seen Read(QRgb left, QRgb right) {
    Seen seen;
    if (qRed(left) < 40 && qGreen(left) < 40 && qBlue(left) < 40) {
        seen.colour = -1;
        return seen;
    }
    int bestDistance = 90 * 90;
    for (int i = 0; i < Clips::CounterColours; ++i) {
        const QRgb c = Rgb(Clips::CounterColour(i));
        const int dr = qRed(c) - qRed(left), dg = qGreen(c) - qGreen(left),
                  db = qBlue(c) - qBlue(left);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            seen.colour = i;
        }
    }
    const double grey = (qRed(right) + qGreen(right) + qBlue(right)) / 3.0;
    seen.frame = int(std::lround(grey / (7 * 255.0 / 219.0)));
    return seen;
}

// The primary screen (the X screen) at the middle of each half: one row, one small request.
inline Seen ReadScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    const QImage row = screen->grabWindow(0, 0, area.height() / 2, area.width(), 1).toImage();
    if (row.isNull())
        return {};
    return Read(row.pixel(row.width() / 4, 0), row.pixel(row.width() * 3 / 4, 0));
}
} // namespace CounterScreen
