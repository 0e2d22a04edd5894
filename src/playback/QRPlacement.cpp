#include "playback/QRPlacement.h"

namespace QRPlacement {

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
    const int side = int(width);
    return QRect(int(left), int(top), side, side);
}

} // namespace QRPlacement
