#pragma once

#include "net/HttpConnection.h"

#include <QFile>
#include <QPointer>
#include <QString>
#include <QTimer>

// What one video download may cost. The defaults suit a screen left alone for months; tests hand
// in small values.
struct DownloadLimits {
    // The largest video kept, announced or written: far above a ten-minute 2160p film.
    qint64 maxVideoBytes = qint64(4) << 30;
    // Free space that must stay on the content folder's file system, before and while writing,
    // so a video never fills the disk the system and the preferences live on.
    qint64 freeSpaceReserve = qint64(1) << 30;
    // A transfer that brings less than this per second, measured over each window on the
    // context's monotonic clock, fails: a byte every 29 s never trips the 30-second silence
    // limit, and would hold the video for ever.
    qint64 minBytesPerSecond = 1024;
    int rateWindowMs = 60000;
};

// One video download from the asset host, streamed to disk as it arrives. The body goes to
// slug.mp4.part in the content folder and becomes slug.mp4 only when the whole file has arrived;
// an error answer or a broken transfer never becomes a cached video.
//
// A transfer that breaks off keeps its partial file (a prefix of the video) so that the next try
// asks only for the rest (a Range request); that try starts over when the storage answers with
// the whole file (200), with another length, or with a range it was not asked for. A download
// refused by its limits (too large, too little free space, too slow) or by an error answer keeps
// nothing.
class GetVideoFiles : public HttpConnection {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 30000;
    static constexpr qint64 ReadBufferSize = 1 << 20;

    explicit GetVideoFiles(const ServiceContext& context, QObject* parent = nullptr);
    ~GetVideoFiles() override;

    QString VideoID() const { return mVideoID; }
    void SetVideoID(const QString& slug) { mVideoID = slug; }
    bool IsFinished() const { return mIsFinished; }
    void SetLimits(const DownloadLimits& limits) { mLimits = limits; }

    // Starts the download of `url` into `filePath`. `resumeTotal`: the whole file's length as an
    // earlier try learnt it; with a partial file shorter than that, only the rest is asked for.
    // Otherwise a partial file there is deleted first.
    void Start(const QUrl& url, const QString& filePath, qint64 resumeTotal = -1);
    // Stops listening and, unless the file was finished or its partial file handed over, stops
    // the transfer and deletes the partial file.
    void Stop();
    // After a failure: the whole file's length when a partial file was kept for the next try,
    // else -1. The partial file is then the next try's: Stop and the destructor leave it.
    qint64 HandOverPartial();

    QString FilePath() const { return mFilePath; }
    QString PartialPath() const { return mFilePath + QStringLiteral(".part"); }

signals:
    // `bytes`: received since the last report; `total`: the body's announced size or -1.
    void ReceivingProgressed(qint64 bytes, qint64 total);
    // The transfer ended with an answer. With status 200 the whole file is in place (also when
    // the last try brought only its rest); with any other status nothing was kept.
    void FileReceived(const QUrl& url, int status, const QString& filePath);
    // Then Completed of HttpConnection, without the body. A failure (no answer, a broken transfer,
    // a limit, or the file not writable) is a result without an answer, and Error(reason).

protected:
    void DataArrived(QNetworkReply* reply) override;
    void Finished(QNetworkReply* reply) override;

private:
    // Decides, on the first bytes of a 200 or 206, where they go. False when the reply was
    // refused or is to be asked again.
    bool Accept(QNetworkReply* reply, int status);
    // Ends the transfer with `reason`; the partial file is deleted.
    void GiveUp(QNetworkReply* reply, const QString& reason);
    // False (and the transfer refused) when the disk would keep less than the reserve.
    bool KeepsReserve(QNetworkReply* reply, qint64 stillToWrite);
    void CheckRate();
    // `keptTotal` > 0: the partial file stays for a try that resumes a file of that length.
    void Fail(const QString& reason, int errorCode, qint64 keptTotal);
    // `text` with the quoted slug for %1 (and `detail` for %2).
    QString Named(const QString& text, const QString& detail = QString()) const;
    QString TooLarge() const;

    QString mVideoID;
    QString mFilePath;
    QUrl mUrl;
    QFile mPartial;
    DownloadLimits mLimits;
    QPointer<QNetworkReply> mCurrent;
    bool mIsFinished = false;
    bool mHandedOver = false;
    // The first bytes of the current reply have been looked at.
    bool mAccepted = false;
    // The partial file goes with the failure (a limit, an unusable answer).
    bool mDropPartial = false;
    // Ask again for the whole file once the current reply has ended.
    bool mStartOver = false;
    bool mStartedOver = false;
    // Where the current body starts in the file, and the whole file's length (-1: unknown).
    qint64 mOffset = 0;
    qint64 mTotal = -1;
    qint64 mResumeTotal = -1;
    qint64 mKeptTotal = -1;
    qint64 mWritten = 0;
    qint64 mNextDiskCheck = 0;
    QTimer mRateWindow;
    // When the current rate window began, on the context's monotonic clock.
    qint64 mWindowStartMs = 0;
    qint64 mWindowBytes = 0;
};
