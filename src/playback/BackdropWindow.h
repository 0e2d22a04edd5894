#pragma once

#include "playback/PlayerContainer.h"
#include "playback/PlayerSlots.h"
#include "playback/SegmentSequence.h"

#include <QList>
#include <QPair>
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
// Moving on: the next movie segment is prepared while the current one plays (its player opened
// paused on its first frame, out of sight), so the step that moves on (Advance) only puts it on
// the stage: a player's hand-back and an accepted right arrow run the step at once, and the
// opening runs it through NextSegmentTimer once the content is in (DownloadAllVideos). Rows that
// preparing finds unplayable are passed over then; rows the editor changed meanwhile are
// prepared again as they stand. At most two players are alive: the current and the prepared.
//
// Nothing modal opens over it: what could not be played or downloaded goes to the system log
// once and is listed when playback ends (PlaybackEnded), for the window that comes back. A video
// whose download failed is passed over and joins the loop when a retry brings it in. While the
// sign-in is offline every service video is passed over the same way (each start needs the
// service's token), the local movies start without waiting for the download step, and the
// service videos join the loop again once the service answers.
class BackdropWindow : public QWidget {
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
    // The screen playback fills; its players and the QR window take their sizes from it.
    QScreen* PlaybackScreen() const;
    // The rows being played; nullptr once the model is gone.
    PlaylistModel* Playlist() const { return mPlaylist; }

    // Row of the playlist being played; -1 before the first.
    int CurrentSegment() const { return mCurrentSegment; }
    // The last accepted skip, in whole seconds since 1970; 0 before the first.
    qint64 LastSkipCommand() const { return mSkipRule.LastSkipCommand(); }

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
    QTimer* KeyDownTimer() const { return mKeyDownTimer; }
    QTimer* VideoDownloadProgressTimer() const { return mVideoDownloadProgressTimer; }
    QProgressBar* VideoDownloadProgressBar() const { return mVideoDownloadProgressBar; }
    QLabel* DownloadingLabel() const { return mDownloadingLabel; }

    // Brings the playlist's service videos into the content folder, then arms NextSegmentTimer.
    // Called once, from the opening.
    void DownloadAllVideos();
    // The downloads of DownloadAllVideos (EduVideoIDsToDownload, VideoFileDownloaders, ...);
    // nullptr before it ran.
    ContentDownloads* Downloads() const { return mDownloads; }

    // A player's segment is over (it has closed): the entry that referred to it is cleared and
    // the next step is armed.
    void PlayerHandedBack(PlayerContainer* player);

    // What could not be played or downloaded so far, one line per video, plain text; a video
    // that arrived later is no longer listed.
    QStringList Problems() const;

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
    const ServiceContext& mContext;
    const UserAuthenticator& mSignIn;
    void OnOpen();
    void OnClose();
    // Before the window is first made: its native surface is of the kind a web view needs.
    void MatchWebViewSurface();
    // Full screen on the playback screen; again whenever the native surface is made anew.
    void AskForFullScreen();
    void OnNextSegmentTimer();
    // The sequencer step: the next row is shown, at once when it is prepared.
    void Advance();
    void SwitchTo(MovieContainer* player, int row);
    // A row that is not prepared ahead: a YouTube segment, or a Kind without a player.
    void StartPlain(int row, const QStringList& cells);
    void PrepareAhead();
    void PrepareAheadSoon();
    void PrepareRow(int row);
    void AheadPrepared(MovieContainer* player);
    void AheadFailed(MovieContainer* player);
    // The rows looked at ahead are still the rows after the current one, as they stand.
    bool AheadHolds() const;
    void DropAhead();
    VideoStage* EnsureStage();
    void OnKeyDownTimer();
    void Skip();
    // Stops the downloads of DownloadAllVideos and removes their unfinished files.
    void StopDownloads();
    // The download watcher, every 200 ms while VideoDownloadProgressTimer runs.
    void OnVideoDownloadProgressTimer();
    // A download failed; it is tried again in the background.
    void DownloadFailed(const QString& reason, const QString& slug);
    // A video is in the content folder (first round or retry).
    void VideoArrived(const QString& slug);
    // Service videos passed over may play now: `slug` arrived, or (empty) the service answers
    // again. The black give-up time ends, or the rows ahead are prepared again.
    void LookAgainAtPassedOver(const QString& slug);
    // "“title”" of the first row playing `source`, or the source itself.
    QString TitleOf(const QString& source) const;
    // Records a line for Problems, logged when new. A download line is kept over a play line of
    // the same video (`key`: the row's Source).
    void NoteProblem(const QString& key, const QString& line, bool download);
    // Preparing found `row` unplayable; `missing`: rows passed over for a service video not in.
    void PassedOver(int row, const QStringList& cells, const QList<int>& missing);
    // The file of a service video row is in the content folder.
    static bool ServiceVideoIn(const QStringList& cells);
    // ... and young enough that the download step will not fetch it again.
    static bool ServiceVideoFresh(const QStringList& cells);
    // The service could not be reached at the last sign-in check: no service video can get its
    // token.
    bool ServiceOffline() const;
    // A service video player asks for its floating QR code.
    void ShowQRWindow(ServiceVideoContainer* player);

    // What preparing has found after row `from`: the rows looked at, with their cells then, the
    // last one the row to play; its player when it is a movie.
    struct Ahead {
        bool started = false;
        int from = -1;
        QList<QPair<int, QStringList>> rows;
        MovieContainer* player = nullptr;
        bool done = false;
        bool allFailed = false;
        // Stopped at a service video before the downloads were done.
        bool waitsForDownloads = false;
        // Rows passed over because their service video is not in the content folder.
        QList<int> missingRows;
    };

    struct Problem {
        QString key;
        QString line;
        bool download = false;
    };

    int mCurrentSegment = -1;
    // At most one entry per video of the playlist.
    QList<Problem> mProblems;
    Ahead mAhead;
    // The step ran before the next segment was prepared: it runs again once it is.
    bool mWaiting = false;
    static constexpr int PrepareDelayMs = 200;
    static constexpr int HeapTrimIntervalMs = 60000;
    VideoStage* mStage = nullptr;
    // When every row failed: black for the give-up time, then all are tried again.
    QTimer* mGiveUpTimer;
    SkipRule mSkipRule;
    QPointer<PlaylistModel> mPlaylist;
    QPointer<QScreen> mScreen;
    PlayerSlots mPlayers;
    QPointer<QWidget> mQRWindow;
    bool mOpened = false;
    bool mClosed = false;
    bool mCursorHidden = false;
    // Playback begins once, when the downloads are done.
    bool mPlaybackStarted = false;
    ContentDownloads* mDownloads = nullptr;

    QTimer* mNextSegmentTimer;
    // The keys the window's own filter saw while it was open, polled by mKeyDownTimer.
    KeyboardState* mKeys;
    QTimer* mKeyDownTimer;
    QTimer* mVideoDownloadProgressTimer;
    QTimer* mHeapTrimTimer;
    QProgressBar* mVideoDownloadProgressBar;
    QLabel* mDownloadingLabel;
    // Held from the opening to the closing: the desktop does not blank the programme.
    ScreenAwake* mScreenAwake;
};
