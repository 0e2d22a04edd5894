#pragma once

#include <QRect>

// Where the floating QR code window goes over a full-screen playback window. The video is
// taken to be 16:9 and shown as large as fits, centred; the QR settings are fractions of that
// picture. The result is square, its values cut toward zero.
namespace QRPlacement {
QRect Place(const QRect& playbackWindow, double qrLeft, double qrTop, double qrWidth);
} // namespace QRPlacement
