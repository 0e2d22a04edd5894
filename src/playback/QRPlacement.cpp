#include "playback/QRPlacement.h"

#include <algorithm>
#include <cmath>

namespace QRPlacement {

namespace {
// The cells come from the service and from playlist files: anything that is not a number is
// taken as 0, and a value far off is brought near before it becomes pixels.
double Finite(double value) {
    return std::isnan(value) ? 0 : value;
}

// Where a side of `side` pixels starts so that it lies within [low, low + length].
int Inside(double start, int low, int length, int side) {
    const double last = double(low) + length - side;
    return int(std::clamp(std::trunc(Finite(start)), double(low), std::max(double(low), last)));
}
} // namespace

QRect Place(const QRect& playbackWindow, double qrLeft, double qrTop, double qrWidth) {
    const double l = playbackWindow.left();
    const double t = playbackWindow.top();
    const double w = playbackWindow.width();
    const double h = playbackWindow.height();
    constexpr double aspect = 0.5625;
    qrLeft = Finite(qrLeft);
    qrTop = Finite(qrTop);
    qrWidth = Finite(qrWidth);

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
    // The square stays on the playback window: a window larger than the screen cannot be drawn
    // and its background would cover the video. Too large is the largest square that fits, too
    // small (or not positive) the window's own minimum.
    const int largest = std::max(0, std::min(playbackWindow.width(), playbackWindow.height()));
    const int smallest = std::min(MinimumSide, largest);
    const int side = int(std::clamp(std::trunc(width), double(smallest), double(largest)));
    return QRect(Inside(left, playbackWindow.left(), playbackWindow.width(), side),
                 Inside(top, playbackWindow.top(), playbackWindow.height(), side), side, side);
}

} // namespace QRPlacement
