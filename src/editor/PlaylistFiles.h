#pragma once

#include <QString>

// Playlist files on disk: UTF-8 playlist text followed by one line feed.
namespace PlaylistFiles {
enum class ReadResult { Read, Missing, Failed };

// Reads the whole file as UTF-8 (bytes that are not UTF-8 become replacement characters).
// Files larger than MaxSize are refused as a failure: no playlist comes near it, and reading an
// arbitrary large file whole would stall the window.
ReadResult Read(const QString& path, QString* text);
// Writes `text` and one line feed, replacing the file only once everything is written.
bool Write(const QString& path, const QString& text);

inline constexpr qint64 MaxSize = 64 * 1024 * 1024;
} // namespace PlaylistFiles
