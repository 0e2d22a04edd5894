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
    return info.exists() && info.lastModified().secsTo(now) <= MaxAgeSeconds;
}

bool KeepCachedFile(const QString& path, const QDateTime& now) {
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path) && !IsFresh(path, now))
        QFile::remove(path);
    return QFileInfo::exists(path);
}

} // namespace ContentCache
