/*
 * Turns download progress into the words of the download display. Add keeps a short history of
 * samples, each a monotonic time paired with the total bytes received so far. BytesPerSecond
 * divides the growth in bytes by the time between the oldest and newest sample. The static
 * formatters turn amounts, speeds and remaining seconds into text, and Text joins them into one
 * line.
 */
#include "playback/DownloadMeter.h"

#include <algorithm>
#include <cmath>

void DownloadMeter::Add(qint64 nowMs, qint64 bytes) {
    // A total or a time that goes back makes the old samples meaningless, so the history starts
    // over from this sample.
    if (!mSamples.empty() && (bytes < mSamples.back().second || nowMs < mSamples.back().first))
        mSamples.clear();
    mSamples.emplace_back(nowMs, bytes);
    // Keep one sample at or before the window's start, so the span covers the whole window.
    while (mSamples.size() > 2 && nowMs - mSamples[1].first >= WindowMs)
        mSamples.pop_front();
}

double DownloadMeter::BytesPerSecond() const {
    if (mSamples.size() < 2)
        return -1;
    const qint64 spanMs = mSamples.back().first - mSamples.front().first;
    if (spanMs < SpeedAfterMs)
        return -1;
    // Example: 2 500 000 bytes over 5000 ms gives 500 000 bytes a second.
    return double(mSamples.back().second - mSamples.front().second) * 1000.0 / double(spanMs);
}

QString DownloadMeter::Amount(qint64 bytes) {
    const double mb = double(std::max<qint64>(bytes, 0)) / 1e6;
    // Decided on the rounded figure, so 999.96 MB reads "1.0 GB", not "1000.0 MB".
    if (std::round(mb * 10) / 10 < 1000)
        return QString::number(mb, 'f', 1) + QStringLiteral(" MB");
    return QString::number(mb / 1000, 'f', 1) + QStringLiteral(" GB");
}

QString DownloadMeter::Speed(double bytesPerSecond) {
    const double rate = std::max(bytesPerSecond, 0.0);
    // Below 95 000 bytes a second the MB figure would read 0.0 or 0.1, so it is shown in kB, never
    // under 1 (400 B/s reads "1 kB/s"); zero falls through to "0.0 MB/s".
    if (rate < 0.95e5 && rate > 0)
        return QString::number(std::max<qint64>(std::llround(rate / 1e3), 1)) +
               QStringLiteral(" kB/s");
    return QString::number(rate / 1e6, 'f', 1) + QStringLiteral(" MB/s");
}

QString DownloadMeter::TimeLeft(qint64 seconds) {
    if (seconds < 60)
        return QStringLiteral("less than a minute left");
    // Rounds to the nearest minute: 89 s gives 1 min, and 100 min gives (130) / 60 = 2 h.
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 100)
        return QStringLiteral("about %1 min left").arg(minutes);
    return QStringLiteral("about %1 h left").arg((minutes + 30) / 60);
}

QString DownloadMeter::Text(qint64 received, qint64 total, double bytesPerSecond) {
    QString text = QStringLiteral("Downloading Content From Brenlow: ");
    if (total >= 0) {
        // The received count is capped at the total, so the line never shows more received than
        // the whole.
        received = std::min(received, total);
        text += Amount(received) + QStringLiteral(" of ") + Amount(total);
    } else {
        text += Amount(received);
    }
    if (bytesPerSecond < 0)
        return text;
    text += QStringLiteral(" \u2014 ") + Speed(bytesPerSecond);
    // With nothing arriving any estimate would be a guess.
    if (total >= 0 && bytesPerSecond >= 1 && received < total)
        text += QStringLiteral(", ") +
                TimeLeft(qint64(std::ceil(double(total - received) / bytesPerSecond)));
    return text;
}
