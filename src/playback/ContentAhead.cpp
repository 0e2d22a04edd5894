/*
 * Runs one ContentDownloads round and takes it down once every download it started has ended.
 * Start creates the downloads object and sends its Ready, DownloadFinished and Failed signals to
 * OnProgress. OnProgress returns early while a token is still being asked for or a started
 * download has not ended; otherwise it queues Stop. Stop clears mDownloads first, so the round no
 * longer counts as running and a later Start can begin another.
 */
#include "playback/ContentAhead.h"

#include "playback/ContentDownloads.h"

#include <QTimer>

ContentAhead::ContentAhead(const ServiceContext& context, QObject* parent)
    : QObject(parent), mContext(context) {}

void ContentAhead::Start(const PlaylistModel& playlist, const QString& folder, bool wide) {
    if (mDownloads)
        return;
    auto* downloads = new ContentDownloads(mContext, this);
    mDownloads = downloads;
    connect(downloads, &ContentDownloads::Ready, this, &ContentAhead::OnProgress);
    connect(downloads, &ContentDownloads::DownloadFinished, this, &ContentAhead::OnProgress);
    connect(downloads, &ContentDownloads::Failed, this, &ContentAhead::OnProgress);
    downloads->Start(playlist, folder, wide);
}

void ContentAhead::OnProgress() {
    ContentDownloads* downloads = mDownloads;
    if (!downloads || downloads->IsAskingForToken() ||
        downloads->EndedCount() < downloads->StartedCount())
        return;
    // Out of the downloads' own signal.
    QTimer::singleShot(0, downloads, [this, downloads] {
        if (mDownloads == downloads)
            Stop();
    });
}

void ContentAhead::Stop() {
    if (ContentDownloads* downloads = mDownloads) {
        mDownloads = nullptr;
        downloads->StopAll();
        downloads->deleteLater();
    }
}
