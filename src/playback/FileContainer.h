#pragma once

#include "playback/MovieWatch.h"
#include "playback/PlayerContainer.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

// Plays one movie file from the local disk, in the playback window or as the main window's
// preview.
class FileContainer : public PlayerContainer {
    Q_OBJECT
public:
    explicit FileContainer(QWidget* parent = nullptr);
    ~FileContainer() override;

    // The movie's location as the segment's Source holds it: a "file" URL.
    QString FilePath() const { return mFilePath; }
    void SetFilePath(const QString& path) { mFilePath = path; }
    int MovieStatus() const { return mWatch.MovieStatus(); }
    void SetMovieStatus(int status) { mWatch.SetMovieStatus(status); }

    QMediaPlayer* MoviePlayer() const { return mPlayer; }
    QVideoWidget* MoviePlayer1() const { return mVideo; }
    // The volume given to the movie player, on its 0..255 scale; -1 before the movie opened.
    int MoviePlayerVolume() const { return mMoviePlayerVolume; }

protected:
    void Event_Open() override;
    void StatusCheckTimer_Action() override;
    void Shutdown() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FirstTick();
    void TimeOutTest();

    QString mFilePath;
    MovieWatch mWatch;
    int mMoviePlayerVolume = -1;
    QMediaPlayer* mPlayer;
    QAudioOutput* mAudio;
    QVideoWidget* mVideo;
};
