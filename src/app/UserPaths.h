#pragma once

#include <QString>

// The folders the program keeps things in.
namespace UserPaths {
// The program's private temporary folder: a per-user child of the system temporary folder,
// mode 0700, owned by the user and not a symbolic link (the system folder is shared by every
// user). Created on first use. Empty when it cannot be made safe; `error` then says why.
QString TemporaryFolder(QString* error = nullptr);
// The "Reelmont" child of the application-support folder (~/.local/share/Reelmont).
QString DataFolder();
// The documents folder.
QString DocumentsFolder();
// The videos folder (~/Videos, or as the desktop's user folders name it).
QString MoviesFolder();
// The program's resources folder (<prefix>/share/reelmont, found from the executable).
QString ResourcesFolder();
} // namespace UserPaths
