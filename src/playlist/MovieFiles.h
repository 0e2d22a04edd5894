#pragma once

#include <QString>

class PlaylistModel;

// Movie file segments keep their file as a percent-encoded "file" URL in Source.
namespace MovieFiles {
// The Source cell for a file on disk.
QString SourceFor(const QString& path);
// The local path a Source names, or the empty text when it names no local file.
QString PathOf(const QString& source);
// True when Source names no file, or a file that is not there (symbolic links are followed).
bool IsMissing(const QString& source);
// The movie file segments (Kind "0") whose file is missing.
int CountMissing(const PlaylistModel& playlist);
} // namespace MovieFiles
