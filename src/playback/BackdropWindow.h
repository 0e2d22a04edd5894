#pragma once

#include "playback/DownloadMeter.h"
#include "playback/PlaybackProblems.h"
#include "playback/PlaybackSequencer.h"
#include "playback/PlayerContainer.h"
#include "playback/PlayerSlots.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ContentDownloads;
class FileContainer;
class KeyboardState;
class MovieContainer;
class PlaylistModel;
class QLabel;
class QProgressBar;
class QScreen;
class QTimer;
class ScreenAwake;
class VideoStage;
class UserAuthenticator;
class ServiceVideoContainer;
struct ServiceContext;

// The full-screen playback window: black, no menu bar, no pointer. It plays the playlist it is
// handed one row at a time, from the first row to the last and again, until Escape, and then
// announces PlaybackEnded. It knows nothing of the window that opened it.
//
// What plays when is decided by its PlaybackSequencer, which it feeds with what happens (a
// player ready or handed back, a key, the downloads done, the service back) and obeys: the
// window owns the stage, the players, the screen, the download display and the QR code. A
// player's hand-back and an accepted right arrow run the step at once; the opening runs it
// through NextSegmentTimer once the content is in (DownloadAllVideos). At most two players are
// alive: the current and the prepared.
//
// Nothing modal opens over it: what could not be played or downloaded goes to the system log
// once and is listed when playback ends (PlaybackEnded), for the window that comes back. A video
// whose download failed is passed over and joins the loop when a retry brings it in. While the
// sign-in is offline every service video is passed over the same way (each start needs the
// service's token), the local movies start without waiting for the download step, and the
// service videos join the loop again once the service answers.
class BackdropWindow : public QWidget, private PlaybackSequencer::Host {
    Q_OBJECT
public:
    // `context` reaches the service video and YouTube players; `signIn` says whether the service
    // answers. The maker keeps both for the window's life.
    BackdropWindow(const ServiceContext& context, const UserAuthenticator& signIn);
    ~BackdropWindow() override;

    // Opens the window full screen on `screen` (the primary screen when none) and plays
    // `playlist`, read row by row as it stands at each step (the editor may change it
    // meanwhile). Once per window.
    void Play(PlaylistModel* playlist, QScreen* screen = nullptr);
    // Instead of Play, where an automatic start falls outside the opening hours: the window covers
    // `screen` in black and plays, downloads and holds nothing, so the screen may sleep. Escape
    // closes it as ever.
    void PlayBlack(QScreen* screen = nullptr);
    bool IsHeldBack() const { return mHeldBack; }
    // The screen playback fills; its players and the QR window take their sizes from it.
    QScreen* PlaybackScreen() const;
    // The rows being played; nullptr once the model is gone.
    PlaylistModel* Playlist() const { return mPlaylist; }

    // Row of the playlist being played; -1 before the first.
    int CurrentSegment() const { return mSequencer.CurrentSegment(); }
    // The last accepted skip, in whole seconds of the monotonic clock; 0 before the first.
    qint64 LastSkipCommand() const { return mSequencer.LastSkipCommand(); }

    // The current player of each kind (at most one is set in normal running); the window owns
    // them as children. An entry is cleared when its player hands back.
    FileContainer* FilePlayer() const;
    PlayerContainer* ServiceVideoPlayer() const {
        return mPlayers.Of(SegmentSequence::Player::ZUNO);
    }
    PlayerContainer* YouTubePlayer() const { return mPlayers.Of(SegmentSequence::Player::YouTube); }
    // The player prepared for the segment after the current one, not yet shown; or none.
    MovieContainer* PreparedPlayer() const;
    // The view every movie segment's frames are shown in; none before the first.
    VideoStage* Stage() const { return mStage; }

    // The QR code over the current marketing segment (a child of this window), or none.
    QWidget* QRCodeWindow() const { return mQRWindow; }
    // Closes QRCodeWindow, if any, and sets it to none.
    void CloseQRWindow();

    QTimer* NextSegmentTimer() const { return mNextSegmentTimer; }
    QTimer* VideoDownloadProgressTimer() const { return mVideoDownloadProgressTimer; }
    QProgressBar* VideoDownloadProgressBar() const { return mVideoDownloadProgressBar; }
    QLabel* DownloadingLabel() const { return mDownloadingLabel; }
    // Says how to leave when the playlist handed to Play has no row; hidden otherwise.
    QLabel* EmptyPlaylistLabel() const { return mEmptyPlaylistLabel; }

    // Brings the playlist's service videos into the content folder, then arms NextSegmentTimer.
    // Called once, from the opening.
    void DownloadAllVideos();
    // The downloads of DownloadAllVideos (EduVideoIDsToDownload, VideoFileDownloaders, ...);
    // nullptr before it ran.
    ContentDownloads* Downloads() const { return mDownloads; }

    // The playlist handed to Play was replaced as a whole (a followed cloud playlist changed):
    // the current segment plays on, and the new playlist starts at its first row next.
    void PlaylistReplaced() { mSequencer.StartOver(); }

    // A player's segment is over (it has closed): the entry that referred to it is cleared and
    // the next step is armed.
    void PlayerHandedBack(PlayerContainer* player);

    // What could not be played or downloaded so far, one line per video, plain text; a video
    // that arrived later is no longer listed.
    QStringList Problems() const { return mProblems.Lines(); }

signals:
    // The window has closed: playback is over and its players are gone. `problems`: Problems()
    // then, empty when everything played.
    void PlaybackEnded(const QStringList& problems);
    // The sequencer step chose `row` and started `player` in it (nullptr: a Kind without one).
    void SegmentStarted(int row, PlayerContainer* player);
    // Preparing found `row` unplayable (a missing or broken movie, a service video without its
    // token): it was passed over.
    void SegmentSkipped(int row);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnOpen();
    void OnClose();
    // Before the window is first made: its native surface is of the kind a web view needs.
    void MatchWebViewSurface();
    // Full screen on the playback screen; again whenever the native surface is made anew.
    void AskForFullScreen();
    VideoStage* EnsureStage();
    // The keys, as they go down: Escape ends playback, the right arrow skips.
    void OnKeysPressed(int code);
    void OnKeysReleased(int code);
    // Stops the downloads of DownloadAllVideos and removes their unfinished files.
    void StopDownloads();
    // The download watcher, every 200 ms while VideoDownloadProgressTimer runs.
    void OnVideoDownloadProgressTimer();
    // The bar in bytes once every file's length is known, else in files.
    void ShowDownloadProgress();
    // A download failed; it is tried again in the background.
    void OnDownloadsFailed(const QString& reason, const QString& slug);
    // A video is in the content folder (first round or retry).
    void OnDownloadsFinished(const QString& slug);
    // "“title”" of the first row playing `source`, or the source itself.
    QString TitleOf(const QString& source) const;
    // A service video player asks for its floating QR code.
    void ShowQRWindow(ServiceVideoContainer* player);

    // What the sequencer asks (PlaybackSequencer::Host).
    int Prepare(int row, const Segment& segment) override;
    void Drop(int serial) override;
    void ShowPrepared(int serial, int row) override;
    void StartPlain(int row, const Segment& segment) override;
    void ShowBlack(int row) override;
    void PassOver(int row, const Segment& segment, bool missing) override;
    void CloseCurrent() override;
    void ArmStep() override;
    void PrepareSoon() override;
    void WakeAfter(qint64 ms) override;
    bool VideoIn(const Segment& segment) const override;
    bool VideoFresh(const Segment& segment) const override;
    bool ContentComing() const override;

    const ServiceContext& mContext;
    const UserAuthenticator& mSignIn;
    PlaybackSequencer mSequencer;
    PlaybackProblems mProblems;
    static constexpr int PrepareDelayMs = 200;
    static constexpr int HeapTrimIntervalMs = 60000;
    VideoStage* mStage = nullptr;
    // The player prepared for the segment after the current one, not yet shown.
    QPointer<MovieContainer> mPrepared;
    QPointer<PlaylistModel> mPlaylist;
    QPointer<QScreen> mScreen;
    PlayerSlots mPlayers;
    QPointer<QWidget> mQRWindow;
    bool mOpened = false;
    bool mClosed = false;
    bool mCursorHidden = false;
    bool mHeldBack = false;
    ContentDownloads* mDownloads = nullptr;

    QTimer* mNextSegmentTimer;
    // The sequencer's give-up and held-key times.
    QTimer* mWakeTimer;
    // The keys the window's own filter saw go down and up while it was open.
    KeyboardState* mKeys;
    QTimer* mVideoDownloadProgressTimer;
    QTimer* mHeapTrimTimer;
    QProgressBar* mVideoDownloadProgressBar;
    QLabel* mDownloadingLabel;
    DownloadMeter mDownloadMeter;
    QLabel* mEmptyPlaylistLabel;
    // Held from the opening to the closing: the desktop does not blank the programme.
    ScreenAwake* mScreenAwake;
};
