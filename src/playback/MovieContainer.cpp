#include "playback/MovieContainer.h"

#include "playback/PlaybackTiming.h"
#include "playback/VideoOutput.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <exception>

MovieContainer::MovieContainer(const QString& name, QWidget* parent)
    : PlayerContainer(parent), mPlayer(new QMediaPlayer(this)), mAudio(new QAudioOutput(this)),
      mVideo(VideoOutput::Attach(mPlayer, this)) {
    setObjectName(name);
    mVideo->setObjectName(QStringLiteral("MoviePlayer1"));
    mVideo->move(0, 0);
    mPlayer->setAudioOutput(mAudio);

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

MovieContainer::~MovieContainer() {
    // Qt's GStreamer player can call into itself while its own children are being destroyed,
    // when a decoder is still in its pipeline (a player deleted while it opens a movie): taking
    // the source away first removes the decoder while the player is whole. Its signals no longer
    // reach this half-destroyed container.
    mPlayer->disconnect(this);
    mPlayer->setSource(QUrl());
}

void MovieContainer::Event_Open() {
    PlayerContainer::Event_Open();
    mVideo->resize(size());
    mVideo->show();
}

void MovieContainer::resizeEvent(QResizeEvent* event) {
    PlayerContainer::resizeEvent(event);
    mVideo->resize(size());
}

void MovieContainer::Shutdown() {
    mPlayer->stop();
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
    if (PlaybackTiming::Expired(StartTime(), PlaybackTiming::Now()))
        Finish();
}
