#pragma once

#include "base/Clock.h"
#include "base/Outcome.h"

#include <QWidget>

class QScreen;
class QTimer;

// What the three players share: a child view that its owner (the playback window or a preview
// owner) embeds at a rectangle, starts through one of its timers, and that hands back by closing
// itself.
//
// In the playback window: created by PlayerFactory, embedded out of view at the main screen's
// size (EmbedOutOfView), started (Start), moved into view by its RepositionTimer, and at the end
// of its segment Finish() closes it and announces HandedBack, on which the owner clears what
// referred to it and moves on. As a preview (IsPreview): embedded at the preview rectangle
// (Embed); Finish() only closes it, and the owner's QPointer to it turns null, unless the owner
// asked it to stay at its end (SetStaysAtEnd): it then only stops its status ticks, and its
// last picture stays until the owner closes it.
//
// A subclass adds its media and implements Tick; it may override Start,
// OnRepositionTimer, IntoViewRect and Shutdown.
class PlayerContainer : public QWidget {
    Q_OBJECT
public:
    explicit PlayerContainer(QWidget* parent = nullptr);
    ~PlayerContainer() override;

    bool IsPreview() const { return mIsPreview; }
    void SetIsPreview(bool preview) { mIsPreview = preview; }
    // A preview whose end leaves it in place, showing its last picture (the choosers' previews).
    void SetStaysAtEnd(bool stays) { mStaysAtEnd = stays; }
    int Volume() const { return mVolume; }
    void SetVolume(int volume) { mVolume = volume; }
    // When the player was embedded, in monotonic milliseconds of Time().
    qint64 StartMs() const { return mStartMs; }
    // The clock its waits are measured on; the system's unless its maker hands in another.
    const Clock& Time() const { return *mClock; }
    void SetClock(const Clock& clock) { mClock = &clock; }

    QTimer* RepositionTimer() const { return mRepositionTimer; }
    QTimer* StatusCheckTimer() const { return mStatusCheckTimer; }

    // Embeds the player in `owner` at `rect` and opens it (OnOpen).
    void Embed(QWidget* owner, const QRect& rect);
    // Embeds the player in the playback window at the main screen's size, just out of view.
    void EmbedOutOfView(QWidget* window);
    // Switches on the timer that starts the player: StatusCheckTimer, repeating.
    virtual void Start();

    // Ends the segment: StatusCheckTimer off, the player closes, then HandedBack. Once only. A
    // preview that stays at its end only stops StatusCheckTimer.
    void Finish();
    bool IsClosed() const { return mClosed; }

    // Players alive in the process (the soak benchmark watches it).
    static int LiveCount();
    // Tells players apart: 1 for the first made in the process, then counting up.
    int Serial() const { return mSerial; }

signals:
    // The segment is over and the player has closed (it is deleted on the next turn of the event
    // loop).
    void HandedBack(PlayerContainer* player);

protected:
    // Records the start time; subclasses size their media to the view here too.
    virtual void OnOpen();
    // One status tick, every StatusCheckTimer period; a failed tick is logged, one line a
    // failed tick.
    virtual Outcome<void> Tick() = 0;
    // Once, RepositionTimer's period after it was switched on: unless a preview, into view.
    virtual void OnRepositionTimer();
    // Where the player shows in the playback window: the whole of the window's screen.
    virtual QRect IntoViewRect() const;
    // The screen of the window the player is embedded in.
    QScreen* PlaybackScreen() const;
    // Stops the media; called once when the player closes, before its timers would fire again.
    virtual void Shutdown() {}

    void closeEvent(QCloseEvent* event) override;

private:
    void OnStatusCheckTimer();

    bool mIsPreview = false;
    bool mStaysAtEnd = false;
    int mVolume = 100;
    qint64 mStartMs = 0;
    const Clock* mClock;
    bool mClosed = false;
    bool mFinished = false;
    int mSerial;
    QTimer* mRepositionTimer;
    QTimer* mStatusCheckTimer;
};
