#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class GetVideoFiles;
class PlaylistModel;
class SasTokenRequest;
struct RequestResult;

// The download step of the playback window, without its display: which service videos the
// playlist names, the token request, one download per missing file, all at once, and the counts
// the window's progress bar shows. The window owns it; deleting it stops everything and
// deletes the unfinished files.
class ContentDownloads : public QObject {
    Q_OBJECT
public:
    explicit ContentDownloads(QObject* parent = nullptr);
    ~ContentDownloads() override;

    // Collects the slugs of `playlist`, asks for the token, then starts a download into `folder`
    // for each file missing there (after the 30-day rule). `wide`: the 2160p files. Returns at
    // once; Ready follows when every download has been started (or none could be).
    // With an empty playlist nothing is asked and Ready never comes.
    void Start(const PlaylistModel& playlist, const QString& folder, bool wide);
    // Disconnects every download and deletes the files of the unfinished ones.
    void StopAll();

    QStringList EduVideoIDsToDownload;
    QStringList MarkVideoIDsToDownload;
    QList<QPointer<GetVideoFiles>> VideoFileDownloaders;
    qint64 VideoBytesReceived = 0;

    int StartedCount() const { return mStarted; }
    int FinishedCount() const { return mFinished; }
    // From Start until Ready (the token answer).
    bool IsAskingForToken() const;

signals:
    void DownloadStarted(const QString& slug);
    void DownloadFinished(const QString& slug);
    void BytesReceived(qint64 total);
    // The token answered (or failed) and every download has been started: start the watcher.
    void Ready();
    // A download failed without an answer; the other downloads keep running until StopAll.
    void Failed(const QString& reason);

private:
    void TokenAnswered(const RequestResult& token);
    void StartDownloads(const QStringList& slugs, bool marketing, const QByteArray& token);

    SasTokenRequest* mToken = nullptr;
    QString mFolder;
    bool mWide = false;
    int mStarted = 0;
    int mFinished = 0;
};
