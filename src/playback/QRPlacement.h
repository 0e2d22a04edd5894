#pragma once

#include <QRect>

// Where the floating QR code window goes over a full-screen playback window. The video is
// taken to be 16:9 and shown as large as fits, centred; the QR settings are fractions of that
// picture. The result is square, its values cut toward zero, and lies within the playback
// window: a side larger than the window's shorter side is that side, one smaller than
// MinimumSide (zero, negative, not a number) is MinimumSide, and the square is then moved
// inside the window's edges.
namespace QRPlacement {
// The QR window's smallest size.
inline constexpr int MinimumSide = 64;
QRect Place(const QRect& playbackWindow, double qrLeft, double qrTop, double qrWidth);
} // namespace QRPlacement
