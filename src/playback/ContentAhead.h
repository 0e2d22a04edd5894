#pragma once

#include <QObject>
#include <QPointer>

class ContentDownloads;
class PlaylistModel;
struct ServiceContext;

// Brings a playlist's service videos into the content folder ahead of its programme (before an
// opening), so the first minutes after the start never wait for them. One round at a time; it
// ends by itself once every download is over, and what failed is left to the playback window's
// own download step.
class ContentAhead : public QObject {
    Q_OBJECT
public:
    // `context` is kept by the maker for this object's life.
    explicit ContentAhead(const ServiceContext& context, QObject* parent = nullptr);

    // Nothing when a round runs already.
    void Start(const PlaylistModel& playlist, const QString& folder, bool wide);
    // Stops the round at once, its unfinished files removed: the playback window's downloads
    // write the same files.
    void Stop();
    bool IsRunning() const { return !mDownloads.isNull(); }

private:
    void OnProgress();

    const ServiceContext& mContext;
    QPointer<ContentDownloads> mDownloads;
};
