#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

class ServiceSettings;

// The content folder and the asset addresses of the service's videos. The folder is flat: one
// file per video, its slug + ".mp4"; a download in progress is slug + ".mp4.part" beside it.
namespace ContentCache {
// Files older than this are fetched again.
inline constexpr qint64 MaxAgeSeconds = 2592000;
// Windows wider than this get the 2160p files.
inline constexpr int WideScreenWidth = 1920;

// A slug names one file: never empty, no path separator, no "..", no NUL. Anything else is
// never turned into a path or an address.
bool IsValidSlug(const QString& slug);

// The user's content folder (UserPaths::ContentFolder, in the cache folder), made if missing:
// the folder the application object holds, for code that runs without one. Empty when it
// cannot be made.
QString DefaultFolder();

// folder/slug.mp4, or empty for an invalid slug.
QString FilePath(const QString& folder, const QString& slug);
QString PartialPath(const QString& folder, const QString& slug);

inline bool IsWide(int windowWidth) {
    return windowWidth > WideScreenWidth;
}
// "/zunotv/education/1080p/" and its siblings.
QString AssetPrefix(bool marketing, bool wide);
// "https://" + the settings' asset host + prefix + slug + ".mp4" + token, the token text used as
// it came (it carries its own "?"). Invalid for an invalid slug.
QUrl AssetAddress(const ServiceSettings& settings, bool marketing, bool wide, const QString& slug,
                  const QByteArray& token);

// The file is there and young enough that the download step leaves it alone (nothing is
// deleted).
bool IsFresh(const QString& path, const QDateTime& now);
// The 30-day rule: a file modified more than MaxAgeSeconds before `now` is deleted. True when
// the file is there afterwards.
bool KeepCachedFile(const QString& path, const QDateTime& now);
// Cleans `folder` of what nothing will use: videos older than MaxAgeSeconds whose slug is not in
// `inUse`, and every partial download (call it only while none is being written). Returns the
// names removed.
QStringList RemoveUnused(const QString& folder, const QStringList& inUse, const QDateTime& now);
} // namespace ContentCache
