#pragma once

#include "playback/GetVideoFiles.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

struct ServiceContext;
class PlaylistModel;
class QTimer;
class SasTokenRequest;
struct RequestResult;

// The download step of the playback window, without its display: which service videos the
// playlist names, the token request, one download per missing file, all at once, and the counts
// the window's progress bar shows. The window owns it; deleting it stops everything and
// deletes the unfinished files.
//
// Each download step first cleans the folder: videos no longer in the playlist are removed once
// they are 30 days old, and partial files that nothing writes any more at once.
//
// A video that cannot be fetched (no answer, a time-out, an error status, a full disk, one of its
// limits) does not stop the others: it counts as done for the first round and is tried again in the
// background, first after RetryFirstMs, each later time after twice as long, at most RetryMaxMs
// apart, each time with a fresh token, until it arrives or StopAll. A retry continues the partial
// file of a transfer that broke off. At most one download per video exists at a time, so a video
// that never arrives costs a bounded number of requests and no memory.
class ContentDownloads : public QObject {
    Q_OBJECT
public:
    // `context` is kept by the maker for the downloads' life.
    explicit ContentDownloads(const ServiceContext& context, QObject* parent = nullptr);
    ~ContentDownloads() override;

    // 30 s, or the milliseconds in the environment variable REELMONT_DOWNLOAD_RETRY_MS (a test
    // setting, read once per process).
    static int RetryFirstMs();
    // 20 times the first interval: 10 minutes.
    static int RetryMaxMs();

    // Collects the slugs of `playlist`, asks for the token, then starts a download into `folder`
    // for each file missing there (after the 30-day rule). `wide`: the 2160p files. Returns at
    // once; Ready follows when every download has been started (or none could be).
    // With an empty playlist nothing is asked and Ready never comes.
    void Start(const PlaylistModel& playlist, const QString& folder, bool wide);
    // Disconnects every download, deletes the files of the unfinished ones, stops the retries.
    void StopAll();
    // The limits of every download started from now on (the defaults unless set).
    void SetLimits(const DownloadLimits& limits) { mLimits = limits; }
    // Whether Start cleans the folder first (the default). Downloads that run beside the
    // playback window's own leave it alone: its partial files are still being written.
    void SetCleansFolder(bool cleans) { mCleansFolder = cleans; }

    QStringList EduVideoIDsToDownload;
    QStringList MarkVideoIDsToDownload;
    // One entry per video fetched since Start: a retry takes the place of the try before it.
    QList<QPointer<GetVideoFiles>> VideoFileDownloaders;
    qint64 VideoBytesReceived = 0;

    // The first round: downloads started, arrived, and failed (left to the retries).
    int StartedCount() const { return mStarted; }
    int FinishedCount() const { return mFinished; }
    int FailedCount() const { return mFailed; }
    // First-round downloads that are over, either way: the progress bar's value when a length
    // is not known.
    int EndedCount() const { return mFinished + mFailed; }
    // The first round in bytes: the sum of the files' lengths, or -1 while one still running has
    // not told its length (a failed one counts with what it had brought); what has arrived of
    // them; and what is over, a failed file counting in full.
    qint64 FirstRoundTotal() const;
    qint64 FirstRoundReceived() const;
    qint64 FirstRoundEnded() const;
    // From Start until Ready (the first token answer).
    bool IsAskingForToken() const { return mAskingFirstToken; }
    // The videos still missing that will be tried again, in the order they failed.
    QStringList Pending() const { return mPending; }
    // The wait before the next retry round.
    int RetryDelayMs() const { return mRetryDelay; }

signals:
    void DownloadStarted(const QString& slug);
    // The video is in place: in the first round, or later by a retry.
    void DownloadFinished(const QString& slug);
    void BytesReceived(qint64 total);
    // The token answered (or failed) and every download has been started: start the watcher.
    void Ready();
    // `slug` could not be fetched (`reason` is readable and carries no signature); it will be
    // tried again. The other downloads go on.
    void Failed(const QString& reason, const QString& slug);

private:
    const ServiceContext& mContext;
    void AskForToken();
    void TokenAnswered(const RequestResult& token);
    void StartDownloads(const QStringList& slugs, bool marketing, const QByteArray& token,
                        bool firstRound);
    void StartDownload(const QString& slug, bool marketing, const QByteArray& token,
                       bool firstRound);
    void DownloadEnded(const QString& slug, const QString& failure, bool firstRound);
    // Slugs named by the playlist whose file is not in the folder (after the 30-day rule).
    QStringList Missing(const QStringList& slugs) const;
    void RetryLater(const QString& slug, const QString& reason);
    void RetryNow();
    // One log line naming what the clean-up of the folder removed.
    static void LogRemoved(const QStringList& names);
    bool IsRunning(const QString& path) const;

    SasTokenRequest* mToken = nullptr;
    QTimer* mRetryTimer;
    QString mFolder;
    bool mWide = false;
    bool mCleansFolder = true;
    bool mAskingFirstToken = false;
    int mStarted = 0;
    int mFinished = 0;
    int mFailed = 0;
    QStringList mPending;
    // The first round's downloads by slug: bytes arrived, the file's length (-1: not told yet).
    struct Sizes {
        qint64 received = 0;
        qint64 length = -1;
        bool ended = false;
        qint64 Length() const { return length >= 0 ? length : received; }
    };
    QHash<QString, Sizes> mFirstRound;
    // Videos with a transfer under way.
    QSet<QString> mRunning;
    int mRetryDelay = 0;
    DownloadLimits mLimits;
};
