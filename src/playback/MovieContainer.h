#pragma once

#include "playback/MovieWatch.h"
#include "playback/PlayerContainer.h"

class QAudioOutput;
class QMediaPlayer;

// What the local and the service video players share: the movie player with its picture and
// sound, the watch over its start and stop reports, the volume, and the status tick that logs a
// failed tick instead of letting it escape.
class MovieContainer : public PlayerContainer {
    Q_OBJECT
public:
    ~MovieContainer() override;

    int MovieStatus() const { return mWatch.MovieStatus(); }
    void SetMovieStatus(int status) { mWatch.SetMovieStatus(status); }

    QMediaPlayer* MoviePlayer() const { return mPlayer; }
    // The picture: a QVideoWidget or a FrameView, as VideoOutput chose for this machine.
    QWidget* MoviePlayer1() const { return mVideo; }
    // The volume given to the movie player, on its 0..255 scale; -1 before the movie opened.
    int MoviePlayerVolume() const { return mMoviePlayerVolume; }
    // A new volume (0..100) for the running movie at once.
    void SetMoviePlayerVolume(int percent);

protected:
    MovieContainer(const QString& name, QWidget* parent);

    void Event_Open() override;
    void resizeEvent(QResizeEvent* event) override;
    void Shutdown() override;

    // Gives the movie player the segment's volume and starts it.
    void PlayAtSegmentVolume();
    // Ends the segment once the give-up time after opening has passed.
    void TimeOutTest();

    MovieWatch mWatch;
    QMediaPlayer* mPlayer;
    QAudioOutput* mAudio;
    QWidget* mVideo;

private:
    int mMoviePlayerVolume = -1;
};
