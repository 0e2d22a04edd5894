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

QString TemporaryFolder(QString* error) {
    // Short on purpose: the hand-over socket lives here and socket paths are limited to 107 bytes.
    const QString path =
        QDir::tempPath() + QStringLiteral("/reelmont-") + QString::number(getuid());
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
