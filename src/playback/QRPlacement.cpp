#include "playback/QRPlacement.h"

#include <algorithm>
#include <cmath>

namespace QRPlacement {

namespace {
// Cut toward zero into the range a QRect can work with (its right edge is left + width - 1).
// The cells come from the service and from playlist files: a fraction of 1e20 must not overflow.
int Pixels(double value) {
    constexpr double limit = 1 << 29;
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, -limit, limit));
}
} // namespace

QRect Place(const QRect& playbackWindow, double qrLeft, double qrTop, double qrWidth) {
    const double l = playbackWindow.left();
    const double t = playbackWindow.top();
    const double w = playbackWindow.width();
    const double h = playbackWindow.height();
    constexpr double aspect = 0.5625;

    double left = 0;
    double top = 0;
    double width = 0;
    // Compared in integers so that an exact 16:9 window takes the first case whatever the
    // floating point does with H / W.
    const qint64 tall = qint64(playbackWindow.height()) * 16;
    const qint64 wide = qint64(playbackWindow.width()) * 9;
    if (tall == wide) {
        left = l + w * qrLeft;
        top = t + h * qrTop;
        width = w * qrWidth;
    } else if (tall < wide) {
        const double picture = h / aspect;
        left = l + (w - picture) / 2 + picture * qrLeft;
        top = t + h * qrTop;
        width = picture * qrWidth;
    } else {
        const double picture = w * aspect;
        left = l + w * qrLeft;
        top = t + (h - picture) / 2 + picture * qrTop;
        width = w * qrWidth;
    }
    const int side = Pixels(width);
    return QRect(Pixels(left), Pixels(top), side, side);
}

} // namespace QRPlacement
