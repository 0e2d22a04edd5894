#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What could not be played or downloaded while playback ran, one line per video, for the notice
// when playback ends. Each line goes to the system log once, when it is new, not at every pass of
// the loop.
class PlaybackProblems {
public:
    // Records `line` for the video `key` (the row's Source). A download line is kept over a play
    // line of the same video: the video that did not arrive is why its segment did not play.
    void Note(const QString& key, const QString& line, bool download);
    // The video arrived: it plays from the next time the loop reaches it.
    void Forget(const QString& key);
    QStringList Lines() const;

private:
    struct Problem {
        QString key;
        QString line;
        bool download = false;
    };
    // At most one entry per video of the playlist.
    QList<Problem> mProblems;
};
