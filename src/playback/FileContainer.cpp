#include "playback/FileContainer.h"

#include "base/SystemLog.h"
#include "playback/PlaybackError.h"
#include "playback/PlaybackTiming.h"
#include "widgets/MessageBox.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

FileContainer::FileContainer(QWidget* parent)
    : MovieContainer(QStringLiteral("FileContainer"), parent) {}

FileContainer::~FileContainer() = default;

Outcome<void> FileContainer::Tick() {
    switch (mWatch.MovieStatus()) {
    case MovieWatch::NotStarted:
        return FirstTick();
    case MovieWatch::StartRequested:
        TimeOutTest();
        break;
    case MovieWatch::Playing:
        mWatch.CheckStall(Time().MonotonicMs());
        break;
    default: // stopped: the end of the segment, no earlier than the give-up time
        TimeOutTest();
        break;
    }
    return {};
}

QString FileContainer::ResolvedFile() const {
    const QUrl url(mFilePath);
    if (!url.isLocalFile())
        return {};
    // canonicalFilePath follows symbolic links and is empty for a missing file.
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

void FileContainer::FindMovie() {
    if (!QUrl(mFilePath).isLocalFile())
        SystemLog::error(PlaybackError::LogLine(QStringLiteral("Not a file location: ") + mFilePath,
                                                PlaybackError::NotAFileLocation));
    const QString file = ResolvedFile();
    if (file.isEmpty()) {
        FailPreparation();
        return;
    }
    OpenPaused(QUrl::fromLocalFile(file));
}

Outcome<void> FileContainer::FirstTick() {
    mWatch.SetMovieStatus(MovieWatch::StartRequested);
    const QUrl url(mFilePath);
    if (!url.isLocalFile()) {
        // A preview tells the user as for a missing file; playback logs the tick and gives up.
        if (IsPreview()) {
            ShowMissingFileAlert();
            return {};
        }
        return PlaybackError::Failed(QStringLiteral("Not a file location: ") + mFilePath,
                                     PlaybackError::NotAFileLocation);
    }
    const QString file = ResolvedFile();
    if (!file.isEmpty()) {
        mPlayer->setSource(QUrl::fromLocalFile(file));
        PlayAtSegmentVolume();
        if (!IsPreview())
            RepositionTimer()->start();
        return {};
    }
    // The alert does not wait: the status ticks go on under it, as here.
    if (IsPreview())
        ShowMissingFileAlert();
    TimeOutTest();
    return {};
}

void FileContainer::ShowMissingFileAlert() {
    MessageBox::Alert(QStringLiteral(
        "Movie file could not be found. It may have been moved, renamed, or deleted."));
}
