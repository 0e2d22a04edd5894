/*
 * Turns a local path into the percent-encoded file URL that a movie file row keeps in Source, and
 * back again, and tests whether that file is on disk. CountMissing runs the test over the
 * playlist's movie file rows.
 */
#include "playlist/MovieFiles.h"

#include "playlist/PlaylistModel.h"

#include <QFileInfo>
#include <QUrl>

namespace MovieFiles {

QString SourceFor(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

QString PathOf(const QString& source) {
    const QUrl url(source);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool IsMissing(const QString& source) {
    const QString path = PathOf(source);
    // A Source that names no local file counts as missing.
    return path.isEmpty() || !QFileInfo(path).isFile();
}

int CountMissing(const PlaylistModel& playlist) {
    int count = 0;
    for (int row = 0; row < playlist.RowCount(); ++row)
        if (playlist.Cell(row, Segment::Kind) == QLatin1String(Segment::KindText::MovieFile) &&
            IsMissing(playlist.Cell(row, Segment::Source)))
            ++count;
    return count;
}

} // namespace MovieFiles
