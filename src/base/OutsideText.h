#pragma once

#include <QByteArray>
#include <QString>

// Text from outside (a service answer, a file, a web page) before it reaches the screen. Laying
// out a few megabytes of text in one label or alert takes minutes, so what is shown is cut to a
// few hundred characters, on whole characters (never inside a surrogate pair or between a letter
// and its combining marks), with "…" at the end. What is cut away goes to the log, itself cut to
// a larger bound.
namespace OutsideText {
// In UTF-16 code units, the "…" included.
inline constexpr qsizetype ShownLength = 300;
inline constexpr qsizetype LoggedLength = 4000;

// `text` when it fits in `length`, otherwise its longest start of whole characters that leaves
// room for "…", followed by "…". A single character longer than that leaves only "…".
QString Cut(const QString& text, qsizetype length);

// UTF-8 bytes from outside as text, decoding no more than the log can keep.
QString FromUtf8(const QByteArray& bytes);

// `text` cut for showing in an alert, a label or an item. When that cuts it, the text (cut to
// LoggedLength) goes to the system log.
QString Shown(const QString& text);
} // namespace OutsideText
