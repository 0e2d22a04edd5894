#pragma once

#include <QColor>
#include <QRect>

class QKeyEvent;
class QPainter;

// How the picture buttons show the keyboard focus and which keys press them.
namespace FocusRing {
// Light on the dark background and on the pictures alike.
inline const QColor Colour{255, 200, 40};
constexpr int Width = 2;

// Draws the ring just inside `area`.
void Draw(QPainter& painter, const QRect& area);
// Enter, Return or Space without a modifier other than the keypad's.
bool IsActivationKey(const QKeyEvent* event);
} // namespace FocusRing
