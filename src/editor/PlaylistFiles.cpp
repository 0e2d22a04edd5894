#include "editor/PlaylistFiles.h"

#include "app/BoundedRead.h"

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
    const std::optional<QByteArray> read = ReadAtMost(file, MaxSize);
    if (!read)
        return ReadResult::Failed;
    const QByteArray& bytes = *read;
    if (qMax(bytes.count('\n'), bytes.count('\r')) > MaxLines)
        return ReadResult::Failed;
    *text = QString::fromUtf8(bytes);
    // Byte order marks at the start are no content (the decoder drops only the first one); one
    // left in the first cell would be taken for a mark, and dropped, when the file is read again.
    qsizetype marks = 0;
    while (marks < text->size() && text->at(marks) == QChar(0xFEFF))
        ++marks;
    text->remove(0, marks);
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
