#include "base/UserPaths.h"

#include "base/BoundedRead.h"
#include "base/Prefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UserPaths {

namespace {
using Folder = Outcome<QString>;

// `path` as a folder of this user that nobody else can enter: created 0700 when missing, never
// a symbolic link. A failure when it cannot be made so.
Folder PrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return Folder::Failed(QStringLiteral("Cannot create %1: %2")
                                  .arg(path, QString::fromLocal8Bit(strerror(errno))));
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return Folder::Failed(QStringLiteral("%1 is not a folder of this user").arg(path));
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return Folder::Failed(QStringLiteral("Cannot make %1 private").arg(path));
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

namespace {
// Socket paths are limited to 107 bytes: the folder leaves room for a file name.
constexpr qsizetype MaxTemporaryFolderLength = 64;

// A folder recorded by an earlier run, still fit to use: an absolute path to a real folder (not
// a link) of this user that only this user can open.
bool StillOurs(const QString& path) {
    if (!QDir::isAbsolutePath(path) || path.size() > MaxTemporaryFolderLength)
        return false;
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == getuid() && (st.st_mode & 0777) == 0700;
}

// The user's own cache folder for the program, ~/.cache/Reelmont.
Folder CacheFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return Folder::Failed(QStringLiteral("No cache folder"));
    QDir().mkpath(cache);
    return PrivateFolder(cache + QStringLiteral("/Reelmont"));
}
} // namespace

Outcome<QString> TemporaryFolder() {
    // A fixed name in the shared temporary folder could be taken first by another user; a new
    // mkdtemp folder cannot. Its path is kept in the user's own cache folder so that every copy
    // of the program, and the next run, finds the same one while it stays ours.
    const Folder cache = CacheFolder();
    if (!cache)
        return cache;
    const QString record = cache.Value() + QStringLiteral("/temporary-folder");
    // Two copies starting together must not make a folder each.
    const int lock = ::open(QFile::encodeName(record + QStringLiteral(".lock")).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        const QString error = QStringLiteral("Cannot lock %1.lock: %2")
                                  .arg(record, QString::fromLocal8Bit(strerror(errno)));
        if (lock >= 0)
            ::close(lock);
        return Folder::Failed(error);
    }
    QString folder;
    QString error;
    QFile recorded(record);
    if (recorded.open(QIODevice::ReadOnly))
        if (const Outcome<QByteArray> bytes = ReadAtMost(recorded, 4096); bytes)
            folder = QFile::decodeName(bytes.Value().trimmed());
    if (!StillOurs(folder)) {
        QString base = QDir::tempPath();
        if (base.size() + 16 > MaxTemporaryFolderLength)
            base = QStringLiteral("/tmp");
        QByteArray name = QFile::encodeName(base + QStringLiteral("/reelmont-XXXXXX"));
        if (::mkdtemp(name.data()) == nullptr) {
            error = QStringLiteral("Cannot create a folder in %1: %2")
                        .arg(base, QString::fromLocal8Bit(strerror(errno)));
            folder.clear();
        } else {
            folder = QFile::decodeName(name);
            QSaveFile save(record);
            if (!save.open(QIODevice::WriteOnly) || save.write(name + '\n') != name.size() + 1 ||
                !save.commit()) {
                error = QStringLiteral("Cannot write %1").arg(record);
                ::rmdir(name.constData());
                folder.clear();
            }
        }
    }
    ::close(lock);
    if (folder.isEmpty())
        return Folder::Failed(error);
    return folder;
}

Outcome<QString> RuntimeFolder() {
    const QString runtime = SessionRuntimeFolder();
    if (!runtime.isEmpty())
        return PrivateFolder(runtime + QStringLiteral("/reelmont"));
    return TemporaryFolder();
}

QString RuntimeFolderAdvice() {
    return QStringLiteral("Set XDG_RUNTIME_DIR to a folder that only you can open, or make sure "
                          "that your cache folder (%1) and the temporary folder (%2) can be "
                          "written to, then start Reelmont again.")
        .arg(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
             QDir::tempPath());
}

Outcome<QString> ContentFolder() {
    const Folder cache = CacheFolder();
    if (!cache)
        return cache;
    return PrivateFolder(cache.Value() + QStringLiteral("/ReelmontContent"));
}

QString DataFolder() {
    return Prefs::FolderFor(QStringLiteral("Reelmont"));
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
