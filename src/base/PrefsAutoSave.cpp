/*
 * Saves the preferences store a delay after it changes, off this object's thread. The store's
 * change listener starts a single-shot timer, and its timeout takes a pending write from the
 * store. A one-thread pool runs that write, and the outcome comes back as a queued call that logs
 * only the first of a run of failures and emits Written. Stop detaches from the store, and the
 * destructor also waits for the pool.
 */
#include "base/PrefsAutoSave.h"

#include "base/Prefs.h"
#include "base/SystemLog.h"

PrefsAutoSave::PrefsAutoSave(Prefs& prefs, int delayMs, QObject* parent)
    : QObject(parent), mPrefs(prefs) {
    mDelayTimer.setSingleShot(true);
    mDelayTimer.setInterval(delayMs);
    // Not restarted by later changes: a stream of changes is still written every delay.
    mPrefs.SetChangeListener([this] {
        if (!mStopped && !mDelayTimer.isActive())
            mDelayTimer.start();
    });
    connect(&mDelayTimer, &QTimer::timeout, this, &PrefsAutoSave::OnDelayTimer);
    mWriter.setMaxThreadCount(1);
    mWriter.setObjectName(QStringLiteral("PrefsWriter"));
}

PrefsAutoSave::~PrefsAutoSave() {
    Stop();
    // Its result, posted to this object, is dropped with it.
    mWriter.waitForDone();
}

void PrefsAutoSave::Stop() {
    mStopped = true;
    mDelayTimer.stop();
    mPrefs.SetChangeListener({});
}

void PrefsAutoSave::OnDelayTimer() {
    if (mStopped)
        return;
    // Taken here, on this object's thread; the worker lambda gets only its own copy of the pending
    // write, not the store.
    const Prefs::PendingWrite pending = mPrefs.PrepareSave();
    mWriter.start([this, pending] {
        const Outcome<void> result = pending.Write();
        QMetaObject::invokeMethod(
            this, [this, result] { OnWriteDone(result); }, Qt::QueuedConnection);
    });
}

void PrefsAutoSave::OnWriteDone(const Outcome<void>& result) {
    if (!result) {
        if (!mFailureLogged)
            SystemLog::error(QStringLiteral("Could not save preferences after a change. ") +
                             result.Error());
        mFailureLogged = true;
    } else {
        mFailureLogged = false;
    }
    emit Written(result.Ok());
}
