#include "playlist/PlaylistFiles.h"

#include "base/BoundedRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace PlaylistFiles {

Outcome<QString> Read(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Outcome<QString>::Missing(QStringLiteral("no such file: ") + path);
    if (!info.isFile())
        return Outcome<QString>::Failed(QStringLiteral("not a file: ") + path);
    if (info.size() > MaxSize)
        return Outcome<QString>::Failed(QStringLiteral("too large for a playlist: ") + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome<QString>::Failed(path + QStringLiteral(": ") + file.errorString());
    const Outcome<QByteArray> read = ReadAtMost(file, MaxSize);
    if (!read)
        return Outcome<QString>::Failed(path + QStringLiteral(": ") + read.Error());
    const QByteArray& bytes = read.Value();
    if (!WithinLimits(bytes))
        return Outcome<QString>::Failed(QStringLiteral("too large for a playlist: ") + path);
    QString text = QString::fromUtf8(bytes);
    // Byte order marks at the start of the file or of a line (files joined together carry one
    // each) are no content: left in a row's first cell, one would be taken for a mark, and
    // dropped, when the exported playlist is read again.
    static const QRegularExpression marks(QStringLiteral("(?:^|(?<=[\\r\\n]))\\x{FEFF}+"));
    text.remove(marks);
    return text;
}

bool WithinLimits(const QByteArray& utf8) {
    return utf8.size() <= MaxSize && qMax(utf8.count('\n'), utf8.count('\r')) <= MaxLines;
}

Outcome<void> Write(const QString& path, const QString& text) {
    QSaveFile file(path);
    const auto failed = [&path, &file] {
        return Outcome<void>::Failed(QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                                     file.errorString());
    };
    // Where the folder refuses a temporary file but the file itself may be replaced.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    const QByteArray bytes = text.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size()) {
        const Outcome<void> result = failed();
        file.cancelWriting();
        return result;
    }
    if (!file.commit())
        return failed();
    return {};
}

} // namespace PlaylistFiles
