#pragma once

#include "base/Outcome.h"

#include <QString>

// Playlist files on disk: UTF-8 playlist text followed by one line feed.
namespace PlaylistFiles {

// Reads the whole file as UTF-8 (bytes that are not UTF-8 become replacement characters).
// Files larger than MaxSize or with more than MaxLines lines are refused as a failure: no
// playlist comes near either, and turning an arbitrary file into rows could take all memory.
// Missing when there is no file at `path`.
Outcome<QString> Read(const QString& path);
// Whether `utf8` is within MaxSize and MaxLines: the same bound for playlist text from anywhere
// (a file, or the service's premade and cloud playlists).
bool WithinLimits(const QByteArray& utf8);
// Writes `text` and one line feed, replacing the file only once everything is written. The
// reason names the file and what went wrong (no such folder, permission, disk full).
Outcome<void> Write(const QString& path, const QString& text);

inline constexpr qint64 MaxSize = 16 * 1024 * 1024;
inline constexpr qsizetype MaxLines = 100000;
} // namespace PlaylistFiles
