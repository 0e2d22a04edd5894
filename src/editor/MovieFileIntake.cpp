#include "editor/MovieFileIntake.h"

#include "base/FileTypes.h"
#include "base/OutsideText.h"
#include "base/SystemLog.h"
#include "playlist/PlaylistDocument.h"
#include "widgets/MessageBox.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

MovieFileIntake::MovieFileIntake(PlaylistDocument* document, QWidget* window)
    : QObject(window), mDocument(document), mWindow(window), mProbe(new MovieProbe(this)) {
    setObjectName(QStringLiteral("MovieFileIntake"));
    connect(mProbe, &MovieProbe::Finished, this, &MovieFileIntake::OnProbeFinished);
}

void MovieFileIntake::Add(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    Batch batch;
    QStringList candidates;
    for (const QString& path : paths) {
        if (FileTypes::AllMovieTypes().matches(path)) {
            candidates << path;
            continue;
        }
        const bool playlist = FileTypes::ReelmontPlaylist().matches(path) ||
                              FileTypes::ZUNOTVPlaylist().matches(path);
        batch.refusedByType << MovieProbe::Result{
            path, false,
            playlist ? QStringLiteral("it is a playlist; File \u25B8 Import Playlist... opens it")
                     : QStringLiteral("it is not a movie file of a kind Reelmont plays")};
    }
    batch.paths = paths;
    mBatches << batch;
    if (candidates.isEmpty()) {
        // Still after the other actions under way, so the alerts come in the order of the adds.
        if (mBatches.size() == 1)
            QTimer::singleShot(0, this, [this] { OnProbeFinished({}); });
        return;
    }
    // Empty batches never reach the probe: their turn comes when the one before them is done.
    mProbe->Start(candidates);
}

void MovieFileIntake::OnProbeFinished(const QList<MovieProbe::Result>& results) {
    if (mBatches.isEmpty())
        return;
    const Batch batch = mBatches.takeFirst();
    Finish(batch, results);
    // Actions behind it that had nothing to probe are done as well.
    while (!mBatches.isEmpty() &&
           mBatches.first().refusedByType.size() == mBatches.first().paths.size()) {
        const Batch next = mBatches.takeFirst();
        Finish(next, {});
    }
}

void MovieFileIntake::Finish(const Batch& batch, const QList<MovieProbe::Result>& probed) {
    QStringList good;
    QList<MovieProbe::Result> refused;
    // In the order the files were chosen or dropped.
    for (const QString& path : batch.paths) {
        const auto find = [&path](const QList<MovieProbe::Result>& list) {
            for (const MovieProbe::Result& r : list)
                if (r.path == path)
                    return r;
            return MovieProbe::Result{path, false, QString()};
        };
        MovieProbe::Result result = find(batch.refusedByType);
        if (result.reason.isEmpty())
            result = find(probed);
        if (result.playable)
            good << path;
        else
            refused << result;
    }
    if (mDocument)
        mDocument->AddMovieFiles(good);
    for (const MovieProbe::Result& r : refused)
        SystemLog::error(QStringLiteral("Not added to the playlist: ") + r.path +
                         QStringLiteral(": ") + r.reason);
    // Nothing opens over playback: a window that is hidden has its refusals in the log only.
    if (!refused.isEmpty() && mWindow && mWindow->window()->isVisible())
        MessageBox::Alert(RefusalText(refused), mWindow->window());
    emit Finished(int(good.size()), int(refused.size()));
}

QString MovieFileIntake::RefusalText(const QList<MovieProbe::Result>& refused) {
    QString text = refused.size() == 1
                       ? QStringLiteral("This file was not added to the playlist:\n")
                       : QStringLiteral("These %1 files were not added to the playlist:\n")
                             .arg(refused.size());
    for (qsizetype i = 0; i < refused.size() && i < NamedInAlert; ++i) {
        // A file name is outside text: a long one is cut as any other.
        text += QStringLiteral("\n\u2022 ") +
                OutsideText::Shown(QFileInfo(refused[i].path).fileName()) + QStringLiteral(": ") +
                OutsideText::Shown(refused[i].reason);
    }
    if (refused.size() > NamedInAlert)
        text += QStringLiteral("\n\u2026 and %1 more (the system log names them all)")
                    .arg(refused.size() - NamedInAlert);
    return text;
}
