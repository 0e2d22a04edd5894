#include "editor/PlaylistFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace PlaylistFiles {

ReadResult Read(const QString& path, QString* text) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return ReadResult::Missing;
    if (!info.isFile() || info.size() > MaxSize)
        return ReadResult::Failed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    // In pieces, the first as large as the file: read(MaxSize + 1) would reserve the whole
    // limit up front for every file.
    QByteArray bytes;
    qint64 pieceSize = qBound<qint64>(1, file.size() + 1, MaxSize + 1);
    while (bytes.size() <= MaxSize) {
        const QByteArray piece = file.read(pieceSize);
        pieceSize = 64 * 1024; // the file grew while it was read
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxSize)
        return ReadResult::Failed;
    if (qMax(bytes.count('\n'), bytes.count('\r')) > MaxLines)
        return ReadResult::Failed;
    *text = QString::fromUtf8(bytes);
    return ReadResult::Read;
}

bool Write(const QString& path, const QString& text) {
    QSaveFile file(path);
    // Where the folder refuses a temporary file but the file itself may be replaced.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace PlaylistFiles
