#pragma once

#include "playback/MovieProbe.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class PlaylistDocument;
class QWidget;

// Movie files on their way into the playlist, chosen with Add File or dropped on the list. Each
// is checked before it becomes a row: its name must be one of the movie types, then the player
// must open it and find a picture or sound in it. What passes is added as one change (one step to
// undo); what does not is named, with why, in one alert.
class MovieFileIntake : public QObject {
    Q_OBJECT
public:
    // `window` parents the alert; the document outlives the intake.
    MovieFileIntake(PlaylistDocument* document, QWidget* window);

    // One add action: the files are looked at in the background, then added together.
    void Add(const QStringList& paths);
    bool IsBusy() const { return !mBatches.isEmpty(); }

    // At most this many refused files are named in the alert; the log has all of them.
    static constexpr int NamedInAlert = 10;
    // The alert for `refused` (each with its reason).
    static QString RefusalText(const QList<MovieProbe::Result>& refused);

signals:
    // An add action is over: `added` rows went in, `refused` files did not.
    void Finished(int added, int refused);

private:
    struct Batch {
        QStringList paths;
        QList<MovieProbe::Result> refusedByType;
    };
    void OnProbeFinished(const QList<MovieProbe::Result>& results);
    void Finish(const Batch& batch, const QList<MovieProbe::Result>& probed);

    PlaylistDocument* mDocument;
    QPointer<QWidget> mWindow;
    MovieProbe* mProbe;
    // Add actions whose files are being looked at, oldest first.
    QList<Batch> mBatches;
};
