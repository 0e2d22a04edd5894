#include "support/Clips.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace Clips {

static QString folder() {
    const QString dir = QDir::tempPath() + QStringLiteral("/clips");
    QDir().mkpath(dir);
    return dir;
}

QString Make(double seconds, int width, int height, const QString& name) {
    const QString file =
        folder() + QLatin1Char('/') +
        (name.isEmpty() ? QStringLiteral("clip-%1s-%2x%3.mp4").arg(seconds).arg(width).arg(height)
                        : name);
    if (QFile::exists(file))
        return file;
    const QString duration = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"),
                  QStringLiteral("-loglevel"),
                  QStringLiteral("error"),
                  QStringLiteral("-y"),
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
                  file});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", ffmpeg.readAllStandardError().constData());
        QFile::remove(file);
        return QString();
    }
    return file;
}

QString NotAMovie(const QString& name) {
    const QString file = folder() + QLatin1Char('/') + name;
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write("this is not a movie\n");
    return file;
}

} // namespace Clips
