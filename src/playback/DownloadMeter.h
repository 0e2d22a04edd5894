#pragma once

#include <QString>
#include <deque>
#include <utility>

// The words of the download display and the speed behind them. The amounts are in decimal units
// (1 MB = 1 000 000 bytes) with one decimal; the speed is measured over the last few seconds of
// monotonic time, so a pause shows as a slower speed soon rather than never.
class DownloadMeter {
public:
    // The span the speed is measured over, and the least span that gives a speed worth showing.
    static constexpr qint64 WindowMs = 5000;
    static constexpr qint64 SpeedAfterMs = 2000;

    // `bytes` received in all at `nowMs` (monotonic); a count that goes back starts over.
    void Add(qint64 nowMs, qint64 bytes);
    void Reset() { mSamples.clear(); }
    // Bytes a second over the last WindowMs; -1 until SpeedAfterMs have been measured.
    double BytesPerSecond() const;

    // "152.4 MB", or "1.5 GB" from a thousand megabytes on.
    static QString Amount(qint64 bytes);
    // "3.2 MB/s", or "45 kB/s" below a tenth of a megabyte a second.
    static QString Speed(double bytesPerSecond);
    // "less than a minute left", "about 2 min left", "about 3 h left".
    static QString TimeLeft(qint64 seconds);
    // The display's line: "Downloading Content From Brenlow: " then the amount received, "of" the
    // total when it is known (`total` >= 0), then the speed once it is known (`bytesPerSecond`
    // >= 0) and, with a total and some speed, how long the rest will take.
    static QString Text(qint64 received, qint64 total, double bytesPerSecond);

private:
    std::deque<std::pair<qint64, qint64>> mSamples;
};
