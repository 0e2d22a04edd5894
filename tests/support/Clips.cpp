/*
 * Test media files are built on demand with the ffmpeg command-line tool and kept in a "clips"
 * folder under the system temp path. Each public maker derives a file name from its parameters and
 * returns an existing file of that name at once, so a clip is encoded only once per temp folder.
 * Otherwise it calls Ffmpeg, which returns the path or an empty string on failure. Untimed reuses
 * Counter's output as its input, and ShortDurationHeader patches bytes of its encoded file
 * afterwards.
 */
#include "support/Clips.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <array>
#include <cstring>

namespace Clips {

// Runs ffmpeg with `arguments` to write `file`: the file, or empty (and no file) when it failed.
static QString Ffmpeg(QStringList arguments, const QString& file) {
    // The fixed options go before the caller's: no reading from stdin, only errors logged, and
    // "-y" so a leftover output file is overwritten.
    arguments =
        QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                    QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")} +
        arguments;
    // ffmpeg takes the output path as its last argument.
    arguments << file;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    // A start failure, such as no ffmpeg on the path, also makes waitForFinished return false. The
    // two-minute limit bounds a hung encoder.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", ffmpeg.readAllStandardError().constData());
        // A partly written output is removed so the name-based cache never returns it later.
        QFile::remove(file);
        return QString();
    }
    return file;
}

// mkpath also succeeds when the folder already exists, so every maker can call this each time.
static QString folder() {
    const QString dir = QDir::tempPath() + QStringLiteral("/clips");
    QDir().mkpath(dir);
    return dir;
}

// With no name given, Make(2, 640, 360, {}) writes "clip-2s-640x360.mp4". A given name is used as
// is, and any file already there is returned whatever its content.
QString Make(double seconds, int width, int height, const QString& name) {
    const QString file =
        folder() + QLatin1Char('/') +
        (name.isEmpty() ? QStringLiteral("clip-%1s-%2x%3.mp4").arg(seconds).arg(width).arg(height)
                        : name);
    if (QFile::exists(file))
        return file;
    // One duration string feeds both sources. "-shortest" then ends the output with the shorter
    // stream.
    const QString duration = QString::number(seconds);
    return Ffmpeg(
        {
            QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("testsrc=size=%1x%2:rate=30:duration=%3")
                .arg(width)
                .arg(height)
                .arg(duration),
            QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QStringLiteral("ultrafast"),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"),
            QStringLiteral("aac"),
            QStringLiteral("-movflags"),
            QStringLiteral("+faststart"),
            QStringLiteral("-shortest"),
        },
        file);
}

QString Solid(quint32 rgb, double seconds, const QString& matrix, int rate) {
    // Only the low 24 bits are kept and padded to six hex digits, so 0xFF is "0000FF". The same
    // text names the file and sets the colour.
    const QString hex = QString::asprintf("%06X", rgb & 0xFFFFFFu);
    const QString file =
        folder() +
        QStringLiteral("/solid-%1-%2s-%3-%4fps.mp4").arg(hex).arg(seconds).arg(matrix).arg(rate);
    if (QFile::exists(file))
        return file;
    // ffmpeg's name for BT.601's primaries and transfer is smpte170m.
    const QString tag = matrix == QLatin1String("bt601") ? QStringLiteral("smpte170m") : matrix;
    return Ffmpeg(
        {
            QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("color=c=0x%1:size=1280x720:rate=%2:duration=%3")
                .arg(hex)
                .arg(rate)
                .arg(seconds),
            QStringLiteral("-vf"),
            QStringLiteral("scale=out_color_matrix=%1:out_range=tv,format=yuv420p").arg(matrix),
            QStringLiteral("-colorspace"),
            tag,
            QStringLiteral("-color_primaries"),
            tag,
            QStringLiteral("-color_trc"),
            tag,
            QStringLiteral("-color_range"),
            QStringLiteral("tv"),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QStringLiteral("veryfast"),
            QStringLiteral("-tune"),
            QStringLiteral("stillimage"),
        },
        file);
}

// The index wraps modulo CounterColours, so colour 7 gives the same entry as colour 1.
Ycc CounterColour(int colour) {
    // Strong, well separated colours: red, green, blue, yellow, cyan and magenta.
    static constexpr std::array<Ycc, CounterColours> colours = {{{81, 90, 240},
                                                                 {145, 54, 34},
                                                                 {41, 240, 110},
                                                                 {210, 16, 146},
                                                                 {170, 166, 16},
                                                                 {106, 202, 222}}};
    return colours[std::size_t(colour % CounterColours)];
}

// Width and height are part of the file name, so different sizes are cached separately.
QString Counter(double seconds, int colour, int width, int height) {
    const QString file =
        folder() +
        QStringLiteral("/counter-%1s-%2-%3x%4.mp4").arg(seconds).arg(colour).arg(width).arg(height);
    if (QFile::exists(file))
        return file;
    const Ycc c = CounterColour(colour);
    const QString duration = QString::number(seconds);
    // Pixels left of the middle take the fixed colour. The right half is grey, with luma 16+7*N
    // growing each frame N: frame 10 has luma 86. This makes the frame number readable from the
    // picture.
    const QString video =
        QStringLiteral("color=c=black:s=%1x%2:r=30:d=%3,format=yuv444p,"
                       "geq=lum='if(lt(X,W/2),%4,16+7*N)':cb='if(lt(X,W/2),%5,128)':"
                       "cr='if(lt(X,W/2),%6,128)'")
            .arg(width)
            .arg(height)
            .arg(duration)
            .arg(c.y)
            .arg(c.cb)
            .arg(c.cr);
    return Ffmpeg(
        {
            "-f",
            "lavfi",
            "-i",
            video,
            "-f",
            "lavfi",
            "-i",
            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration),
            "-c:v",
            "libx264",
            "-preset",
            "ultrafast",
            "-pix_fmt",
            "yuv420p",
            "-c:a",
            "aac",
            "-movflags",
            "+faststart",
            "-shortest",
        },
        file);
}

// Only a sine tone is encoded, with no video stream.
QString SoundOnly(double seconds) {
    const QString file = folder() + QStringLiteral("/sound-only-%1s.m4a").arg(seconds);
    if (QFile::exists(file))
        return file;
    return Ffmpeg({"-f", "lavfi", "-i",
                   QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                   "-c:a", "aac"},
                  file);
}

// The counter clip with the same seconds and colour is built first, or reused if it is cached.
QString Untimed(double seconds, int colour) {
    const QString file =
        folder() + QStringLiteral("/untimed-%1s-%2.mpjpeg").arg(seconds).arg(colour);
    if (QFile::exists(file))
        return file;
    const QString counter = Counter(seconds, colour);
    // Without its source this clip cannot be made, so failure is passed on as an empty path.
    if (counter.isEmpty())
        return {};
    // A stream of JPEG parts, one a frame, with no time on any of them.
    return Ffmpeg({"-i", counter, "-an", "-c:v", "mjpeg", "-q:v", "3", "-f", "mpjpeg"}, file);
}

QString ShortDurationHeader(double seconds) {
    const QString file = folder() + QStringLiteral("/short-header-%1s.mkv").arg(seconds);
    if (QFile::exists(file))
        return file;
    if (Ffmpeg({"-f", "lavfi", "-i",
                QStringLiteral("testsrc=size=320x180:rate=25:duration=%1").arg(seconds), "-c:v",
                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"},
               file)
            .isEmpty())
        return {};
    // Two elements of the header, rewritten in place (big-endian, at the sizes ffmpeg writes):
    // the segment's Duration (ID 0x4489, an 8-byte float) halved, and the track's
    // DefaultDuration (ID 0x23E383, 4 bytes of nanoseconds) a frame of 1/30 s.
    QFile movie(file);
    // The file is read whole, patched in memory and written back over itself.
    if (!movie.open(QIODevice::ReadWrite))
        return {};
    QByteArray bytes = movie.readAll();
    // The first match of each byte pattern is taken. Both patterns include the bytes after the
    // element ID, so the value starts 3 and 4 bytes after the match.
    const qsizetype duration = bytes.indexOf(QByteArray::fromHex("448988"));
    const qsizetype frame = bytes.indexOf(QByteArray::fromHex("23e38384"));
    // If either element is not found, the clip is deleted rather than returned unpatched.
    if (duration < 0 || frame < 0) {
        movie.remove();
        return {};
    }
    // Reads size bytes at `at` as a big-endian unsigned number.
    const auto field = [&bytes](qsizetype at, int size) {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(bytes[at + i]);
        return value;
    };
    // Writes the low size bytes of value big-endian, from the last byte backwards.
    const auto setField = [&bytes](qsizetype at, int size, quint64 value) {
        for (int i = size - 1; i >= 0; --i, value >>= 8)
            bytes[at + i] = char(value & 0xFF);
    };
    double length;
    // The 8 bytes are copied bit for bit into a double, halved, and copied back, so a stored
    // 4000.0 becomes 2000.0.
    quint64 bits = field(duration + 3, 8);
    std::memcpy(&length, &bits, sizeof length);
    length /= 2;
    std::memcpy(&bits, &length, sizeof bits);
    setField(duration + 3, 8, bits);
    // Integer division gives 33333333.
    setField(frame + 4, 4, 1000000000 / 30);
    // The patched bytes are exactly as long as the originals, so writing from the start replaces
    // the file's content without changing its size.
    movie.seek(0);
    movie.write(bytes);
    return file;
}

// The path is returned even if the file could not be opened for writing.
QString NotAMovie(const QString& name) {
    const QString file = folder() + QLatin1Char('/') + name;
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write("this is not a movie\n");
    return file;
}

} // namespace Clips
