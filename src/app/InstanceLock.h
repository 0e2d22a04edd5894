#pragma once

#include <QString>

// A lock held by at most one process of the user at a time: flock() on a file in the runtime
// folder (UserPaths::RuntimeFolder). Taking it again in the holding process succeeds; the kernel
// frees it when the process ends, however it ends.
class InstanceLock {
public:
    explicit InstanceLock(const QString& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; false when another process holds it.
    bool TryEnter();
    void Leave();
    bool IsHeld() const { return mFd >= 0; }

private:
    QString mName;
    int mFd = -1;
};
