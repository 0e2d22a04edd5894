/*
 * Reads an open file up to a byte limit and fails on read errors or on excess.
 */
#include "base/BoundedRead.h"

#include <QFile>

Outcome<QByteArray> ReadAtMost(QFile& file, qint64 limit) {
    QByteArray bytes;
    // One more than the file's size, kept between 1 and limit + 1: a 100-byte file asks for 101
    // bytes, gets 100, and the next read comes back empty; a 2000-byte file with a limit of 1000
    // gets 1001 bytes at once and fails.
    qint64 pieceSize = qBound<qint64>(1, file.size() + 1, limit + 1);
    while (bytes.size() <= limit) {
        const QByteArray piece = file.read(pieceSize);
        pieceSize = 64 * 1024; // the file grew while it was read
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError)
        return Outcome<QByteArray>::Failed(file.errorString());
    if (bytes.size() > limit)
        return Outcome<QByteArray>::Failed(QStringLiteral("larger than %1 bytes").arg(limit));
    return bytes;
}
