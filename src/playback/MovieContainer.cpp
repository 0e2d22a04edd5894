#include "playback/MovieContainer.h"

#include "playback/PipelineLimits.h"
#include "playback/PlaybackTiming.h"
#include "playback/VideoOutput.h"
#include "playback/VideoStage.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Qt's GStreamer video sink hands every picture to the thread its QVideoSink lives in and waits
// for that thread: 1 s for the picture format, 300 ms for each picture, after which the picture
// is dropped without a word. On the user-interface thread a drop happens whenever that thread is
// busy for longer (the web engine starting for a YouTube row, Qt Quick or OpenGL being set up,
// a heavily loaded machine); a paused movie that drops its one prerolled picture sends no other
// and never counts as prepared. The sinks of prepared players live in a thread of their own that
// does nothing else, and their pictures reach the players through queued signals.
QThread* FrameThread() {
    static QThread* thread = [] {
        auto* frames = new QThread;
        frames->setObjectName(QStringLiteral("MovieFrames"));
        frames->start();
        qAddPostRoutine([] {
            FrameThread()->quit();
            FrameThread()->wait();
        });
        return frames;
    }();
    return thread;
}

QMediaPlayer* NewMoviePlayer(QObject* parent) {
    // Before the player makes its pipeline.
    PipelineLimits::Install();
    return new QMediaPlayer(parent);
}

QVideoSink* NewSinkInFrameThread() {
    // Made there, so that what the sink makes as it is built (the renderer that answers the
    // pipeline) lives there too.
    QVideoSink* sink = nullptr;
    auto* context = new QObject;
    context->moveToThread(FrameThread());
    QMetaObject::invokeMethod(
        context, [&sink] { sink = new QVideoSink; }, Qt::BlockingQueuedConnection);
    context->deleteLater();
    return sink;
}

} // namespace

struct MovieContainer::FrameMailbox {
    QMutex mutex;
    QVideoFrame frame;
    // A wake-up is on its way: a newer frame only replaces the one in the slot.
    bool waking = false;
    // Cleared, under the lock, as the player goes: no wake-up is posted to it after that.
    MovieContainer* receiver = nullptr;
};

MovieContainer::MovieContainer(const QString& name, QWidget* parent)
    : PlayerContainer(parent), mPlayer(NewMoviePlayer(this)), mAudio(new QAudioOutput(this)) {
    setObjectName(name);
    mPlayer->setAudioOutput(mAudio);

    connect(mPlayer, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::PlayingState) {
                    mWatch.PlayReported(Time().MonotonicMs()); // OnMoviePlayerPlay
                } else if (state == QMediaPlayer::StoppedState &&
                           mWatch.MovieStatus() == MovieWatch::Playing) {
                    mWatch.StopReported(); // OnMoviePlayerStop
                    MovieEnded();
                }
            });
    connect(mPlayer, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia)
                    MovieEnded();
                else if (status == QMediaPlayer::LoadedMedia)
                    LoadedWithoutPicture();
                else if (status == QMediaPlayer::InvalidMedia)
                    FailPreparation();
            });
    connect(mPlayer, &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { mWatch.PositionChanged(position, Time().MonotonicMs()); });
    connect(mPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error == QMediaPlayer::NoError)
            return;
        FailPreparation();
        mWatch.ErrorReported();
        MovieEnded();
    });
}

MovieContainer::~MovieContainer() {
    if (mMailbox) {
        QMutexLocker lock(&mMailbox->mutex);
        mMailbox->receiver = nullptr;
        mMailbox->frame = QVideoFrame();
    }
    // Qt's GStreamer player can call into itself while its own children are being destroyed,
    // when a decoder is still in its pipeline (a player deleted while it opens a movie): taking
    // the source away first removes the decoder while the player is whole. Its signals no longer
    // reach this half-destroyed container.
    mPlayer->disconnect(this);
    if (mTap)
        mTap->disconnect(this);
    mPlayer->setSource(QUrl());
    if (mTap) {
        // The player goes first: its pipeline still refers to the sink.
        delete mPlayer;
        mPlayer = nullptr;
        mTap->deleteLater();
    }
}

QWidget* MovieContainer::VideoView() const {
    if (mStage)
        return mStage->View();
    // Made when first needed, so a player prepared for the stage never makes a view of its own.
    if (!mVideo && !mTap) {
        auto* self = const_cast<MovieContainer*>(this);
        mVideo = VideoOutput::Attach(mPlayer, self);
        mVideo->setObjectName(QStringLiteral("MoviePlayer1"));
        mVideo->move(0, 0);
    }
    return mVideo;
}

void MovieContainer::OnOpen() {
    PlayerContainer::OnOpen();
    if (IsStaged())
        return;
    VideoView()->resize(size());
    mVideo->show();
}

void MovieContainer::resizeEvent(QResizeEvent* event) {
    PlayerContainer::resizeEvent(event);
    if (mVideo)
        mVideo->resize(size());
}

void MovieContainer::Shutdown() {
    mOnStage = false;
    if (mPrepareLimit)
        mPrepareLimit->stop();
    if (mLastFrameTimer)
        mLastFrameTimer->stop();
    if (!IsStaged()) {
        mPlayer->stop();
        return;
    }
    // Tearing the movie down takes milliseconds that belong to the next segment's first frame:
    // silenced and held now, taken down with the player a little later.
    mAudio->setMuted(true);
    if (!mEnded)
        mPlayer->pause();
}

void MovieContainer::closeEvent(QCloseEvent* event) {
    if (IsStaged() && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        QTimer::singleShot(TeardownDelayMs, this, &QObject::deleteLater);
    }
    PlayerContainer::closeEvent(event);
}

void MovieContainer::SetMoviePlayerVolume(int percent) {
    mMoviePlayerVolume = PlaybackTiming::MovieVolume(qBound(0, percent, 100));
    mAudio->setVolume(float(mMoviePlayerVolume / 255.0));
}

void MovieContainer::PlayAtSegmentVolume() {
    SetMoviePlayerVolume(Volume());
    mPlayer->play();
}

void MovieContainer::TimeOutTest() {
    if (PlaybackTiming::Expired(StartMs(), Time().MonotonicMs()))
        Finish();
}

int MovieContainer::PrepareLimitMs() {
    return std::max(PlaybackTiming::GiveUpMs(), 3000);
}

void MovieContainer::Prepare(VideoStage* stage) {
    if (mTap)
        return;
    mStage = stage;
    mTap = NewSinkInFrameThread();
    mPlayer->setVideoSink(mTap);
    // Nothing holds the decoder back while this thread is busy: frames sent on one by one would
    // queue up here, each holding its picture (75 frames of 1080p for a stall of 2.5 s). In the
    // frame thread the newest frame takes the place of one not yet taken, and this thread is
    // woken once for them; a busy thread catches up with the newest instead of the oldest.
    mMailbox = std::make_shared<FrameMailbox>();
    mMailbox->receiver = this;
    connect(
        mTap, &QVideoSink::videoFrameChanged, mTap,
        [box = mMailbox](const QVideoFrame& frame) {
            // A stopping player's empty frame has nothing to show.
            if (!frame.isValid())
                return;
            QMutexLocker lock(&box->mutex);
            box->frame = frame;
            if (box->waking || !box->receiver)
                return;
            box->waking = true;
            QMetaObject::invokeMethod(box->receiver, &MovieContainer::TakeFrame,
                                      Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    mPrepareLimit = new QTimer(this);
    mPrepareLimit->setSingleShot(true);
    mPrepareLimit->setInterval(PrepareLimitMs());
    connect(mPrepareLimit, &QTimer::timeout, this, &MovieContainer::FailPreparation);
    mLastFrameTimer = new QTimer(this);
    mLastFrameTimer->setSingleShot(true);
    connect(mLastFrameTimer, &QTimer::timeout, this, [this] {
        // A frame still waiting for this thread came after the one taken for the last.
        TakeFrame();
        if (!mDurationTooShort && !mLastFrameTimer->isActive())
            MovieEnded();
    });
    mWatch.SetMovieStatus(MovieWatch::StartRequested);
    mPrepareLimit->start();
    // Never at once: the owner hears of the outcome after it has stored the player.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!IsClosed() && !mPrepareFailed)
                FindMovie();
        },
        Qt::QueuedConnection);
}

void MovieContainer::OpenPaused(const QUrl& movie) {
    mPlayer->setSource(movie);
    SetMoviePlayerVolume(Volume());
    // Paused, the movie player decodes the first frame and hands it over: that is "ready".
    mPlayer->pause();
}

void MovieContainer::FailPreparation() {
    if (!mTap || mPrepared || mPrepareFailed || IsClosed())
        return;
    mPrepareFailed = true;
    mPrepareLimit->stop();
    emit PrepareFailed(this);
}

void MovieContainer::TakeFrame() {
    if (!mMailbox)
        return;
    QVideoFrame frame;
    {
        QMutexLocker lock(&mMailbox->mutex);
        frame.swap(mMailbox->frame);
        mMailbox->waking = false;
    }
    StagedFrame(frame);
}

void MovieContainer::StagedFrame(const QVideoFrame& frame) {
    if (!frame.isValid())
        return;
    if (mOnStage) {
        // Playing from the paused first frame may hand that frame over again. Frames without a
        // time cannot be told apart: each is shown.
        const qint64 start = frame.startTime();
        if (start >= 0 && start == mFirstStart && mLastStart == mFirstStart && mFrameUs == 0)
            return;
        if (mStage)
            mStage->Present(frame);
        WatchForLastFrame(frame);
        return;
    }
    if (mPrepared || mPrepareFailed || mFirstFrame.isValid())
        return;
    mFirstFrame = frame;
    mFirstStart = frame.startTime();
    if (!mStage || !mStage->WantsImages()) {
        FirstFrameReady();
        return;
    }
    // Converting a large frame takes tens of milliseconds: not on the thread that paints the
    // segment now playing.
    QPointer<MovieContainer> self(this);
    QThreadPool::globalInstance()->start([self, frame]() mutable {
        QImage image = VideoOutput::ToImage(frame);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), image = std::move(image)] {
                if (!self)
                    return;
                self->mFirstImage = image;
                self->FirstFrameReady();
            },
            Qt::QueuedConnection);
    });
}

void MovieContainer::WatchForLastFrame(const QVideoFrame& frame) {
    // A frame without a time says nothing of where the movie is: EndOfMedia ends it.
    const qint64 start = frame.startTime();
    if (start < 0)
        return;
    // The shortest step seen: frames passed over while this thread was busy are no frame time.
    if (mLastStart >= 0 && start > mLastStart)
        mFrameUs = mFrameUs > 0 ? std::min(mFrameUs, start - mLastStart) : start - mLastStart;
    mLastStart = start;
    if (mDurationTooShort)
        return;
    if (mLastFrameStart >= 0 && start > mLastFrameStart) {
        // A frame after the last one: the movie is longer than its header says.
        mDurationTooShort = true;
        mLastFrameTimer->stop();
        return;
    }
    const qint64 frameUs = frame.endTime() > start ? frame.endTime() - start
                           : mFrameUs > 0          ? mFrameUs
                                                   : 33333;
    // The last frame, counted from the first frame's time (which need not be 0), when the movie
    // declares its duration rightly.
    const qint64 durationUs = mPlayer->duration() * 1000;
    if (durationUs <= 0 || mFirstStart < 0 ||
        start - mFirstStart + frameUs + frameUs / 2 < durationUs)
        return;
    mLastFrameStart = start;
    // The segment is over two frame times later (rounded up) unless EndOfMedia comes first
    // (28-45 ms after the last frame): time enough for a next frame that is late on a loaded
    // machine to cancel it.
    mLastFrameTimer->start(int(std::clamp<qint64>((2 * frameUs + 999) / 1000, 1, 2000)));
}

void MovieContainer::LoadedWithoutPicture() {
    // Loaded means the tracks are known: a movie with sound and no picture has no first frame
    // to wait for.
    if (!mTap || mPrepared || mPrepareFailed || IsClosed() || mPlayer->hasVideo() ||
        !mPlayer->hasAudio())
        return;
    mSoundOnly = true;
    FirstFrameReady();
}

void MovieContainer::FirstFrameReady() {
    if (mPrepared || mPrepareFailed || IsClosed())
        return;
    mPrepared = true;
    mPrepareLimit->stop();
    emit Prepared(this);
}

void MovieContainer::GoOnStage() {
    if (!mPrepared || mOnStage || IsClosed())
        return;
    mOnStage = true;
    PlayerContainer::OnOpen(); // the segment's start time
    setGeometry(IntoViewRect());
    mLastStart = mFirstStart;
    if (mStage) {
        if (mFirstFrame.isValid())
            mStage->Present(mFirstFrame, mFirstImage, true);
        else
            mStage->Clear(); // sound alone plays on black
    }
    mFirstImage = QImage(); // the stage holds it now
    PlayAtSegmentVolume();
    Start();
}

void MovieContainer::MovieEnded() {
    if (!mOnStage || mEnded)
        return;
    mEnded = true;
    mLastFrameTimer->stop();
    mWatch.SetMovieStatus(MovieWatch::Stopped);
    TimeOutTest();
    if (IsClosed())
        return;
    // A movie shorter than the give-up time keeps its last picture until then.
    const qint64 left = PlaybackTiming::LeftMs(StartMs(), Time().MonotonicMs());
    QTimer::singleShot(int(std::min<qint64>(left, PlaybackTiming::GiveUpMs())) + 2, this, [this] {
        if (!IsClosed())
            TimeOutTest();
    });
}
