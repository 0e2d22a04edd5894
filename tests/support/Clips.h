#pragma once

#include <QString>

// Short real movie files made with ffmpeg, cached per test run in the temporary folder.
namespace Clips {
// An H.264/AAC MP4 of `seconds` seconds at `width`x`height`; empty when ffmpeg failed.
QString Make(double seconds, int width = 640, int height = 360, const QString& name = QString());
// A file with a movie extension that holds no movie.
QString NotAMovie(const QString& name = QStringLiteral("broken.mp4"));
} // namespace Clips
