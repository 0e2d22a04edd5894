/*
 * Builds the flat content folder's file paths and the asset addresses of the service's videos, and
 * applies the age rule to its files. Every path and address first passes IsValidSlug, so a bad
 * slug gives an empty path or an invalid URL. KeepCachedFile and RemoveUnused both rest on
 * IsFresh, which compares a file's modification time with the caller's `now` rather than reading
 * the clock itself.
 */
#include "playback/ContentCache.h"

#include "base/ServiceSettings.h"
#include "base/UserPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ContentCache {

bool IsValidSlug(const QString& slug) {
    return !slug.isEmpty() && !slug.contains(u'/') && !slug.contains(u'\\') &&
           !slug.contains(QStringLiteral("..")) && !slug.contains(QChar(0));
}

QString DefaultFolder() {
    // Logged once when the program starts; an empty folder keeps every video from the cache.
    return UserPaths::ContentFolder().ValueOr(QString());
}

QString FilePath(const QString& folder, const QString& slug) {
    if (!IsValidSlug(slug) || folder.isEmpty())
        return {};
    return folder + u'/' + slug + QStringLiteral(".mp4");
}

QString PartialPath(const QString& folder, const QString& slug) {
    const QString path = FilePath(folder, slug);
    // An empty path stays empty, so an invalid slug or an empty folder gives no partial path
    // either.
    return path.isEmpty() ? path : path + QStringLiteral(".part");
}

QString AssetPrefix(bool marketing, bool wide) {
    return QStringLiteral("/zunotv/") +
           (marketing ? QStringLiteral("marketing/") : QStringLiteral("education/")) +
           (wide ? QStringLiteral("2160p/") : QStringLiteral("1080p/"));
}

QUrl AssetAddress(const ServiceSettings& settings, bool marketing, bool wide, const QString& slug,
                  const QByteArray& token) {
    if (!IsValidSlug(slug))
        return {};
    return QUrl(QStringLiteral("https://") + settings.assetHost + AssetPrefix(marketing, wide) +
                    slug + QStringLiteral(".mp4") + QString::fromUtf8(token),
                QUrl::TolerantMode);
}

bool IsFresh(const QString& path, const QDateTime& now) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // secsTo is positive for a file modified before `now`, so a file dated after `now` counts as
    // fresh.
    return info.exists() && info.lastModified().secsTo(now) <= MaxAgeSeconds;
}

bool KeepCachedFile(const QString& path, const QDateTime& now) {
    if (path.isEmpty())
        return false;
    // A removal that fails leaves the file, and then this still returns true.
    if (QFileInfo::exists(path) && !IsFresh(path, now))
        QFile::remove(path);
    return QFileInfo::exists(path);
}

QStringList RemoveUnused(const QString& folder, const QStringList& inUse, const QDateTime& now) {
    QStringList removed;
    if (folder.isEmpty())
        return removed;
    const QString video = QStringLiteral(".mp4");
    const QString partial = QStringLiteral(".mp4.part");
    const QFileInfoList files =
        QDir(folder).entryInfoList({u'*' + video, u'*' + partial}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        const bool isPartial = name.endsWith(partial);
        const QString slug = name.chopped(isPartial ? partial.size() : video.size());
        // A partial file goes whatever its slug; a video goes only when no slug in use names it
        // and it is stale. For "a.mp4.part" the slug is "a".
        const bool unused = isPartial || (!inUse.contains(slug) && !IsFresh(file.filePath(), now));
        if (unused && QFile::remove(file.filePath()))
            removed.append(name);
    }
    return removed;
}

} // namespace ContentCache
