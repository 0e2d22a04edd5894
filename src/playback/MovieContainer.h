#pragma once

#include "playback/MovieWatch.h"
#include "playback/PlayerContainer.h"

#include <QImage>
#include <QPointer>
#include <QVideoFrame>
#include <atomic>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;
class VideoStage;

// What the local and the service video players share: the movie player with its picture and
// sound, the watch over its start and stop reports, the volume, and the status tick that logs a
// failed tick instead of letting it escape.
//
// In the playback window a player is prepared ahead (Prepare): it opens its movie paused, out of
// sight, and reports Prepared once its first frame is in hand (or, for a movie with sound and no
// picture, once it is loaded), or PrepareFailed when the movie is missing or does not open. Put
// on the window's stage (GoOnStage) it shows that first frame at once (black for sound alone) and
// plays on from it; its frames go to the stage, never to a view of its own. Its movie is over at
// EndOfMedia or two frame times after its last frame by the declared duration, whichever comes
// first; a frame after that one means the declaration was short, and only EndOfMedia ends it.
class MovieContainer : public PlayerContainer {
    Q_OBJECT
public:
    ~MovieContainer() override;

    int MovieStatus() const { return mWatch.MovieStatus(); }
    void SetMovieStatus(int status) { mWatch.SetMovieStatus(status); }

    QMediaPlayer* MediaPlayer() const { return mPlayer; }
    // The picture: a QVideoWidget or a FrameView, as VideoOutput chose for this machine; for a
    // player on the playback window's stage, the stage's view.
    QWidget* VideoView() const;
    // The volume given to the movie player, on its 0..255 scale; -1 before the movie opened.
    int MoviePlayerVolume() const { return mMoviePlayerVolume; }
    // A new volume (0..100) for the running movie at once.
    void SetMoviePlayerVolume(int percent);

    // Opens the movie paused for `stage`; Prepared or PrepareFailed follows (never at once).
    void Prepare(VideoStage* stage);
    bool IsPrepared() const { return mPrepared; }
    // Shows the first frame on the stage and plays: the segment starts now.
    virtual void GoOnStage();
    bool IsOnStage() const { return mOnStage; }
    // The first frame's picture, as prepared (null on the gl path).
    QImage FirstImage() const { return mFirstImage; }
    // The movie has sound and no picture.
    bool IsSoundOnly() const { return mSoundOnly; }

    // How long preparing may take before the movie counts as one that does not open: the
    // give-up time, but never so short that a slow first frame on a busy machine counts.
    static int PrepareLimitMs();

signals:
    void Prepared(MovieContainer* player);
    void PrepareFailed(MovieContainer* player);

protected:
    MovieContainer(const QString& name, QWidget* parent);

    void OnOpen() override;
    void resizeEvent(QResizeEvent* event) override;
    void Shutdown() override;
    void closeEvent(QCloseEvent* event) override;

    // Gives the movie player the segment's volume and starts it.
    void PlayAtSegmentVolume();
    // Ends the segment once the give-up time after opening has passed.
    void TimeOutTest();

    // Preparing: the subclass finds its movie and calls OpenPaused, or FailPreparation.
    virtual void FindMovie() = 0;
    void OpenPaused(const QUrl& movie);
    void FailPreparation();
    bool IsStaged() const { return mTap != nullptr; }

    MovieWatch mWatch;
    QMediaPlayer* mPlayer;
    QAudioOutput* mAudio;
    mutable QWidget* mVideo = nullptr;

private:
    // A staged player is deleted this long after it closed, once the next segment's first frame
    // is on the screen.
    static constexpr int TeardownDelayMs = 100;

    // The newest frame from the frame thread's mailbox.
    void TakeFrame();
    void StagedFrame(const QVideoFrame& frame);
    // Loaded with no picture to wait for: ready as it is.
    void LoadedWithoutPicture();
    // Whether `frame` looks like the movie's last, by the duration the movie declares.
    void WatchForLastFrame(const QVideoFrame& frame);
    void FirstFrameReady();
    // The movie has played to its end: the segment is over, no earlier than the give-up time.
    void MovieEnded();

    int mMoviePlayerVolume = -1;
    QPointer<VideoStage> mStage;
    QVideoSink* mTap = nullptr;
    // Where the frame thread leaves a prepared player's newest frame: one slot, so a busy
    // interface thread never has more than one frame of this player waiting for it.
    struct FrameMailbox;
    std::shared_ptr<FrameMailbox> mMailbox;
    QVideoFrame mFirstFrame;
    QImage mFirstImage;
    qint64 mFirstStart = -1;
    qint64 mLastStart = -1;
    qint64 mFrameUs = 0;
    // The start of the frame taken for the last one, by the declared duration; -1 before.
    qint64 mLastFrameStart = -1;
    // A frame came after that one: the declared duration is short, only EndOfMedia ends it.
    bool mDurationTooShort = false;
    bool mSoundOnly = false;
    bool mPrepared = false;
    bool mPrepareFailed = false;
    bool mOnStage = false;
    bool mEnded = false;
    QTimer* mPrepareLimit = nullptr;
    QTimer* mLastFrameTimer = nullptr;
};
