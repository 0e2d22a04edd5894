/*
 * Takes an exclusive, non-waiting flock on "<runtime folder>/<name>.lock" and keeps the descriptor
 * open while it is held. Leave and the destructor unlock and close it.
 */
#include "app/InstanceLock.h"

#include "base/UserPaths.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(const QString& name) : mName(name) {}

InstanceLock::~InstanceLock() {
    Leave();
}

bool InstanceLock::TryEnter() {
    if (mFd >= 0)
        return true;
    // Its failure is the start's alert, which comes before the lock is asked for.
    const Outcome<QString> runtime = UserPaths::RuntimeFolder();
    if (!runtime)
        return false;
    const QString& folder = runtime.Value();
    const QByteArray path =
        QFile::encodeName(folder + QLatin1Char('/') + mName + QStringLiteral(".lock"));
    // O_NOFOLLOW refuses a symbolic link at the lock path, O_CLOEXEC keeps the descriptor out of
    // started programs, and a new file is readable by its owner only.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The descriptor is closed on refusal, so mFd stays -1 and nothing is left open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    mFd = fd;
    return true;
}

void InstanceLock::Leave() {
    if (mFd < 0)
        return;
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
    mFd = -1;
}
