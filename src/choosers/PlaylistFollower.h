#pragma once

#include "choosers/FollowSchedule.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class ContentDownloads;
class HttpConnection;
class PlaylistModel;
class QTimer;
struct ServiceContext;

// The cloud playlist a screen follows, as kept in the preferences (one JSON text): which one, its
// name as last read, and the content this screen last took from it (its last copy).
struct FollowedPlaylist {
    QString playlistId;
    QJsonValue practiceId;
    QString name;
    QString content;

    bool IsSet() const { return !playlistId.isEmpty(); }
    QVariant ToPref() const;
    static FollowedPlaylist FromPref(const QVariant& value);
};

// A screen that follows a cloud playlist: the practice's list of playlists is read again on a
// FollowSchedule, and when the followed playlist's content changed, the service videos it names
// are downloaded first, in the background, then ContentArrived hands the new content over (the
// window that holds the playlist puts it in place). A video whose download failed does not hold
// the rest back: once every download has ended the content is handed over, and the failed ones
// are tried again in the background. Nothing runs until a person chose a playlist
// to follow (Follow), or one was followed when the program last ran (Resume).
//
// An unreachable service (no answer, a 5xx, an answer that is not the service's list) keeps the
// last copy and only waits longer. The service saying the playlist is gone (not in the list),
// the account refused (401) or the practice no longer the account's (403, 404) ends the
// following: Stopped says why, and the last copy stays.
class PlaylistFollower : public QObject {
    Q_OBJECT
public:
    // `context` is kept by the maker for the follower's life; `baseIntervalMs` is the wait
    // between checks while the service answers (BaseIntervalMs in the program).
    PlaylistFollower(const ServiceContext& context, qint64 baseIntervalMs,
                     QObject* parent = nullptr);
    ~PlaylistFollower() override;

    // A minute, or the milliseconds in REELMONT_FOLLOW_INTERVAL_MS (a test setting, read once).
    static qint64 BaseIntervalMs();

    // Follows `playlist`, whose content the caller has just loaded; kept in the preferences.
    void Follow(const FollowedPlaylist& playlist);
    // Follows what the preferences say, if anything.
    void Resume();
    // A person stopped following: nothing more is asked or downloaded.
    void Stop();
    bool IsFollowing() const { return mFollowed.IsSet(); }
    FollowedPlaylist Followed() const { return mFollowed; }
    // The screen's videos are wide (the 2160p files).
    void SetWide(bool wide) { mWide = wide; }
    // Reads the practice's list now instead of waiting (a test, or the service back).
    void CheckNow();
    const FollowSchedule& Schedule() const { return mSchedule; }
    // New content waits for its videos.
    bool IsFetching() const { return mFetching; }

    // The rows `before` has and `after` has not, and the other way round, each told by its title
    // (its source when it has none); a row that is in both as often is in neither.
    static void Difference(const QString& before, const QString& after, QStringList* added,
                           QStringList* removed);

signals:
    // The followed playlist's new content, its service videos in the content folder; `added` and
    // `removed` name the rows that differ from the last copy.
    void ContentArrived(const QString& content, const QStringList& added,
                        const QStringList& removed);
    // Following `name` ended without a person's word; `reason` is a sentence for the main
    // window.
    void Stopped(const QString& name, const QString& reason);
    // Following started or ended, or the followed playlist's name changed.
    void FollowingChanged();

private:
    void ScheduleNext();
    void OnPlaylistsAnswer(const QUrl& url, int status, const QByteArray& body);
    void OnPlaylistsFailed(const QString& reason);
    void Unreachable(const QString& why);
    void StopBecause(const QString& reason);
    void Fetch(const QString& content);
    void FetchProgressed();
    void EndFetch();
    void DropRetries();
    void Store();

    const ServiceContext& mContext;
    FollowSchedule mSchedule;
    FollowedPlaylist mFollowed;
    QTimer* mTimer;
    HttpConnection* mGetPlaylists;
    // The downloads of content not yet handed over, and that content.
    QPointer<ContentDownloads> mDownloads;
    // The downloads of content handed over without some of its videos, still trying them.
    QPointer<ContentDownloads> mRetrying;
    PlaylistModel* mFetchingRows;
    QString mFetchingContent;
    bool mFetching = false;
    bool mWide = false;
};
