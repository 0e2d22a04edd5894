#include "base/OutsideText.h"

#include "base/SystemLog.h"

#include <QTextBoundaryFinder>

namespace OutsideText {

namespace {
const QChar kEllipsis(0x2026);
} // namespace

QString Cut(const QString& text, qsizetype length) {
    if (text.size() <= length)
        return text;
    const qsizetype room = qMax<qsizetype>(0, length - 1);
    // Whether a boundary falls at `room` depends only on what comes before it and the character
    // at it: the finder needs no more of a text that may be megabytes long.
    const QString head = text.left(room + 2);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
    graphemes.setPosition(room);
    qsizetype end = room;
    if (!graphemes.isAtBoundary())
        end = qMax<qsizetype>(0, graphemes.toPreviousBoundary());
    return text.left(end) + kEllipsis;
}

QString FromUtf8(const QByteArray& bytes) {
    // One UTF-16 unit takes at most three bytes (four bytes make two units): this many bytes
    // hold more units than the log keeps. A character split at the end is cut away with it.
    constexpr qsizetype enough = (LoggedLength + 2) * 3;
    if (bytes.size() <= enough)
        return QString::fromUtf8(bytes);
    return Cut(QString::fromUtf8(bytes.left(enough)), LoggedLength);
}

QString Shown(const QString& text) {
    if (text.size() <= ShownLength)
        return text;
    SystemLog::error(QStringLiteral("Text from outside, shown cut: ") + Cut(text, LoggedLength));
    return Cut(text, ShownLength);
}

} // namespace OutsideText
