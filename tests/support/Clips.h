#pragma once

#include <QString>

// Short real movie files made with ffmpeg, cached per test run in the temporary folder.
namespace Clips {
// An H.264/AAC MP4 of `seconds` seconds at `width`x`height`; empty when ffmpeg failed.
QString Make(double seconds, int width = 640, int height = 360, const QString& name = QString());
// A frame-counter clip at 30 frames a second: the left half in the solid colour of `colour`
// (0..5), the right half a grey that counts the frame (frame n at luma 16 + 7n, so up to 34
// frames read back exactly); with sound, as the other clips.
QString Counter(double seconds, int colour, int width = 320, int height = 180);
// The colour `colour` of counter clips, as limited-range BT.601 luma and chroma.
struct Ycc {
    int y, cb, cr;
};
Ycc CounterColour(int colour);
constexpr int CounterColours = 6;

// A silent H.264 MP4 of one colour (`rgb` as 0xRRGGBB, a QRgb will do) at 1280x720, limited range
// and tagged with its colour matrix
// (`matrix` "bt709" or "bt601"), so a reader of the picture knows what the colour should be.
QString Solid(quint32 rgb, double seconds, const QString& matrix = QStringLiteral("bt709"),
              int rate = 30);

// Sound and no picture: an AAC .m4a of `seconds` seconds.
QString SoundOnly(double seconds);
// A counter clip (as Counter, no sound) as multipart JPEG: its frames carry no timestamps.
QString Untimed(double seconds, int colour);
// A Matroska movie of `seconds` seconds at 25 frames a second whose header claims half that
// length and frames of 1/30 s: every frame is there, what the player reads of them is short.
QString ShortDurationHeader(double seconds);

// A file with a movie extension that holds no movie.
QString NotAMovie(const QString& name = QStringLiteral("broken.mp4"));
} // namespace Clips
