#pragma once

#include "base/Outcome.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

class Prefs;

// Writes the store soon after it changes, so a power cut or a crash loses at most the last second
// or so. A burst of changes is one write, made in a thread of its own (JSON and disk), so a big
// playlist or a slow disk never holds up playback. A write that fails goes to
// the log once (nobody may be watching, and playback may be full screen); the next success
// re-arms that. The quit-time save stays the caller's, after Stop.
class PrefsAutoSave : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultDelayMs = 1000;

    // Listens to `prefs` (its one change listener) until Stop or destruction; `prefs` outlives
    // this object.
    explicit PrefsAutoSave(Prefs& prefs, int delayMs = DefaultDelayMs, QObject* parent = nullptr);
    ~PrefsAutoSave() override;

    // No more writes from here on (a write already under way finishes); the caller saves itself.
    void Stop();
    // A change waits for its write.
    bool IsPending() const { return mDelayTimer.isActive(); }

signals:
    // After each write made here, on this object's thread.
    void Written(bool ok);

private:
    void OnDelayTimer();
    void OnWriteDone(const Outcome<void>& result);

    Prefs& mPrefs;
    QTimer mDelayTimer;
    // One thread: writes land in the order they were taken.
    QThreadPool mWriter;
    bool mStopped = false;
    bool mFailureLogged = false;
};
