#pragma once

#include "playback/SegmentSequence.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include "playlist/Segment.h"

class Clock;
class PlaylistModel;

// What the playback window plays and when, apart from the window: which row is next, which rows
// are passed over and why, when a row prepared ahead no longer holds, the skip rule and the
// give-up rules. The window reports what happens (a player ready, failed or handed back, a key,
// the downloads done, the service back, the time) and does what the sequencer asks of it through
// Host. Times are read from the monotonic clock only, so a step of the wall clock changes
// nothing here.
//
// Moving on: the next movie segment is prepared while the current one plays (Host::Prepare: a
// player opened paused on its first frame, out of sight), so a step only puts it on the stage.
// A prepared player holds a second decoder and its frames, so it is made only a margin before
// the current movie ends (PrepareMarginMs; at once when the current segment is shorter than
// that, or its length is not known). A step that comes before the prepared player is ready (a
// skip, a movie that ends early) prepares it then and waits for it; the current picture stays
// meanwhile. Rows that preparing finds unplayable are passed over then: a service video
// not in the content folder or while the service is offline (no token), a movie that fails to
// open. When nothing plays at all the screen is black for the give-up time, then every row is
// tried again. Rows the editor changed after they were prepared are prepared again as they
// stand.
class PlaybackSequencer {
public:
    // The window that owns the stage and the players. Calls into the sequencer from these
    // methods are not allowed; what a player reports comes later, through the sequencer's events.
    class Host {
    public:
        virtual ~Host() = default;
        // Opens a movie player for `row` paused on its first frame, out of sight. Its serial:
        // Prepared or PrepareFailed with that serial follows. 0 when no movie player was made.
        virtual int Prepare(int row, const Segment& segment) = 0;
        // Closes and deletes the prepared player `serial`; its reports still on their way are
        // stale.
        virtual void Drop(int serial) = 0;
        // Puts the prepared player `serial` on the stage: `row` is playing.
        virtual void ShowPrepared(int serial, int row) = 0;
        // Starts `row` without preparing it (a YouTube row, or a kind without a player).
        virtual void StartPlain(int row, const Segment& segment) = 0;
        // Nothing plays: every player closed and the screen black; `row` counts as current.
        virtual void ShowBlack(int row) = 0;
        // `row` was passed over. `missing`: its service video is not in (or the service is
        // offline); its download, not the row, says why.
        virtual void PassOver(int row, const Segment& segment, bool missing) = 0;
        // Closes the current player (and its QR code): the right arrow.
        virtual void CloseCurrent() = 0;
        // Runs Step() after NextSegmentTimer's period.
        virtual void ArmStep() = 0;
        // Calls PrepareNext() a little later, once the players closed before are gone: at most
        // two alive.
        virtual void PrepareSoon() = 0;
        // Calls TimeReached() after about `ms`; a later call replaces an earlier one.
        virtual void WakeAfter(qint64 ms) = 0;
        // The service video of `segment` is in the content folder.
        virtual bool VideoIn(const Segment& segment) const = 0;
        // ... and young enough that the download step will not fetch it again.
        virtual bool VideoFresh(const Segment& segment) const = 0;
        // The content is still coming in (the first download step, its token included): there
        // is nothing to skip yet.
        virtual bool ContentComing() const = 0;
    };

    PlaybackSequencer(Host& host, const Clock& clock);

    // The rows played, read as they stand at each step.
    void SetPlaylist(PlaylistModel* playlist) { mPlaylist = playlist; }
    PlaylistModel* Playlist() const { return mPlaylist; }

    // Events, from the window.
    // The window is open: the first row is prepared while the content comes in.
    void Opened();
    // The content is in (or the service is offline and the local movies need not wait): the
    // first step is armed. Once.
    void BeginPlayback();
    bool PlaybackStarted() const { return mPlaybackStarted; }
    // NextSegmentTimer fired.
    void Step();
    // The current player's segment is over.
    void HandedBack();
    // The prepared player `serial` shows its first frame, or could not open. `lengthMs`: how long
    // its movie plays, -1 when not known.
    void Prepared(int serial, qint64 lengthMs = -1);
    void PrepareFailed(int serial);
    // Host::PrepareSoon's time has come.
    void PrepareNext();
    // A service video arrived in the content folder (a first download or a retry).
    void VideoArrived(const QString& slug);
    // The service could (not) be reached at the last sign-in check.
    void SetOffline(bool offline);
    // The right arrow went down or up (auto-repeat is no press). Held, it skips about once a
    // second.
    void RightArrowDown();
    void RightArrowUp();
    // Host::WakeAfter's time has come.
    void TimeReached();
    // Every row was replaced by a new playlist while the current segment plays: it plays to its
    // end, and the next step starts the new playlist at its first row, prepared ahead meanwhile.
    // CurrentSegment reads -1 until then (the row playing is no longer in the list).
    void StartOver();
    // The window closes: the prepared player goes, nothing more is asked.
    void Close();

    // Row of the playlist being played; -1 before the first.
    int CurrentSegment() const { return mCurrentSegment; }
    // The last accepted skip, in whole seconds of the monotonic clock; 0 before the first.
    qint64 LastSkipCommand() const { return mSkipRule.LastSkipCommand(); }
    // The serial of the player prepared ahead; 0 when none.
    int PreparedSerial() const { return mAhead.serial; }
    // A step is armed, or waits for the prepared player.
    bool StepPending() const { return mStepArmed || mWaiting; }
    // Black for the give-up time, nothing else to play.
    bool Blacked() const { return mBlackUntilMs >= 0; }

    // How long before the current segment's end the next one is prepared: a movie file, or a
    // service video, which asks the service for its token first (that request may take up to
    // its 10-second limit).
    static constexpr qint64 PrepareMarginMs = 4000;
    static constexpr qint64 ServicePrepareMarginMs = 12000;

private:
    // What preparing has found after row `from`: the rows looked at, with their cells then, the
    // last one the row to play; its player's serial when it is a movie.
    struct Ahead {
        bool started = false;
        int from = -1;
        QList<QPair<int, Segment>> rows;
        int serial = 0;
        // How long its movie plays; -1 when not known.
        qint64 lengthMs = -1;
        bool done = false;
        bool allFailed = false;
        // Stopped at a service video before the downloads were done.
        bool waitsForDownloads = false;
        // Rows passed over because their service video is not in the content folder.
        QList<int> missingRows;
    };

    void Advance();
    void PrepareAhead();
    void PrepareRow(int row);
    bool AheadHolds() const;
    void DropAhead();
    void LookAgain(const QString& slug);
    void TrySkip();
    // Prepares the next segment now, or asks to be woken a margin before the current one (of
    // `lengthMs`, started now) ends.
    void PrepareBeforeEnd(qint64 lengthMs);
    // Asks for the earliest moment something waits for, if any.
    void Wake();
    int RowCount() const;

    Host& mHost;
    const Clock& mClock;
    QPointer<PlaylistModel> mPlaylist;
    int mCurrentSegment = -1;
    Ahead mAhead;
    SkipRule mSkipRule;
    bool mPlaybackStarted = false;
    bool mClosed = false;
    bool mOffline = false;
    bool mStepArmed = false;
    // The step ran before the next segment was prepared: it runs again once it is.
    bool mWaiting = false;
    bool mRightHeld = false;
    // Monotonic milliseconds; -1 when not waiting.
    qint64 mBlackUntilMs = -1;
    qint64 mSkipRetryMs = -1;
    qint64 mPrepareAtMs = -1;
    // What the host's timer was last asked for.
    qint64 mWakeAtMs = -1;
};
