#include "app/UserPaths.h"

#include "app/Prefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace UserPaths {

namespace {
// `path` as a folder of this user that nobody else can enter: created 0700 when missing, never
// a symbolic link. Empty when it cannot be made so; `error` then says why.
QString PrivateFolder(const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("Cannot create %1: %2")
                         .arg(path, QString::fromLocal8Bit(strerror(errno)));
        return QString();
    }
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        if (error)
            *error = QStringLiteral("%1 is not a folder of this user").arg(path);
        return QString();
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("Cannot make %1 private").arg(path);
        return QString();
    }
    return path;
}

// The session's runtime folder when it is what it should be: ours and closed to others.
QString SessionRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return QString();
    struct stat st {};
    const QByteArray native = QFile::encodeName(runtime);
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return QString();
    return runtime;
}
} // namespace

QString TemporaryFolder(QString* error) {
    // Short on purpose: socket paths are limited to 107 bytes.
    return PrivateFolder(
        QDir::tempPath() + QStringLiteral("/reelmont-") + QString::number(getuid()), error);
}

QString RuntimeFolder(QString* error) {
    const QString runtime = SessionRuntimeFolder();
    if (!runtime.isEmpty())
        return PrivateFolder(runtime + QStringLiteral("/reelmont"), error);
    return TemporaryFolder(error);
}

QString ContentFolder(QString* error) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        if (error)
            *error = QStringLiteral("No cache folder");
        return QString();
    }
    QDir().mkpath(cache);
    if (PrivateFolder(cache + QStringLiteral("/Reelmont"), error).isEmpty())
        return QString();
    return PrivateFolder(cache + QStringLiteral("/Reelmont/ReelmontContent"), error);
}

QString DataFolder() {
    return Prefs::folderFor(QStringLiteral("Reelmont"));
}

QString DocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString MoviesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

QString ResourcesFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/reelmont"));
}

} // namespace UserPaths
