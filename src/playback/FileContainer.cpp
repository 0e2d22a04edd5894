#include "playback/FileContainer.h"

#include "app/MessageBox.h"
#include "app/SystemLog.h"
#include "playback/PlaybackError.h"
#include "playback/PlaybackTiming.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <exception>

FileContainer::FileContainer(QWidget* parent)
    : PlayerContainer(parent), mPlayer(new QMediaPlayer(this)), mAudio(new QAudioOutput(this)),
      mVideo(new QVideoWidget(this)) {
    setObjectName(QStringLiteral("FileContainer"));
    mVideo->setObjectName(QStringLiteral("MoviePlayer1"));
    mVideo->move(0, 0);
    mVideo->setAspectRatioMode(Qt::KeepAspectRatio);
    mPlayer->setAudioOutput(mAudio);
    mPlayer->setVideoOutput(mVideo);

    connect(mPlayer, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::PlayingState)
                    mWatch.PlayReported(PlaybackTiming::Now()); // MoviePlayer1_Play
                else if (state == QMediaPlayer::StoppedState &&
                         mWatch.MovieStatus() == MovieWatch::Playing)
                    mWatch.StopReported(); // MoviePlayer1_Stop
            });
    connect(mPlayer, &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { mWatch.PositionChanged(position, PlaybackTiming::Now()); });
    connect(mPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            mWatch.ErrorReported();
    });
}

FileContainer::~FileContainer() = default;

void FileContainer::Event_Open() {
    PlayerContainer::Event_Open();
    mVideo->resize(size());
    mVideo->show();
}

void FileContainer::resizeEvent(QResizeEvent* event) {
    PlayerContainer::resizeEvent(event);
    mVideo->resize(size());
}

void FileContainer::StatusCheckTimer_Action() {
    try {
        switch (mWatch.MovieStatus()) {
        case MovieWatch::NotStarted:
            FirstTick();
            break;
        case MovieWatch::StartRequested:
            TimeOutTest();
            break;
        case MovieWatch::Playing:
            mWatch.CheckStall(PlaybackTiming::Now());
            break;
        default: // stopped: the end of the segment, no earlier than the give-up time
            TimeOutTest();
            break;
        }
    } catch (const PlaybackError& error) {
        SystemLog::error(PlaybackError::LogLine(error.Message(), error.Number()));
    } catch (const std::exception& error) {
        SystemLog::error(PlaybackError::LogLine(QString::fromLocal8Bit(error.what()), 0));
    }
}

void FileContainer::FirstTick() {
    mWatch.SetMovieStatus(MovieWatch::StartRequested);
    const QUrl url(mFilePath);
    if (!url.isLocalFile())
        throw PlaybackError(QStringLiteral("Not a file location: ") + mFilePath,
                            PlaybackError::NotAFileLocation);
    // canonicalFilePath follows symbolic links and is empty for a missing file.
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        mMoviePlayerVolume = PlaybackTiming::MovieVolume(Volume());
        mAudio->setVolume(float(mMoviePlayerVolume / 255.0));
        mPlayer->setSource(QUrl::fromLocalFile(file));
        mPlayer->play();
        if (!IsPreview())
            RepositionTimer()->start();
        return;
    }
    if (IsPreview())
        MessageBox::Alert(QStringLiteral(
            "Movie file could not be found. It may have been moved, renamed, or deleted."));
    TimeOutTest();
}

void FileContainer::TimeOutTest() {
    if (PlaybackTiming::Expired(StartTime(), PlaybackTiming::Now()))
        Finish();
}

void FileContainer::Shutdown() {
    mPlayer->stop();
}
