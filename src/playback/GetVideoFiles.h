#pragma once

#include "net/HttpConnection.h"

#include <QFile>
#include <QString>

// One video download from the asset host, streamed to disk as it arrives. The body goes to
// slug.mp4.part in the content folder and becomes slug.mp4 only when the whole body of a 200
// answer has arrived; an error answer or a broken transfer never becomes a cached video.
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

    // Starts the download of `url` into `filePath`.
    void Start(const QUrl& url, const QString& filePath);
    // Stops listening and, unless the file was finished, stops the transfer and deletes the
    // partial file.
    void Stop();

    QString FilePath() const { return mFilePath; }
    QString PartialPath() const { return mFilePath + QStringLiteral(".part"); }

signals:
    // `bytes`: received since the last report; `total`: the body's announced size or -1.
    void ReceivingProgressed(qint64 bytes, qint64 total);
    // The transfer ended with an answer. With status 200 the file is in place; with any other
    // status nothing was kept.
    void FileReceived(const QUrl& url, int status, const QString& filePath);
    // Then Completed of HttpConnection, without the body. A failure (no answer, a broken transfer,
    // or the file not writable) is a result without an answer, and Error(reason).

protected:
    void DataArrived(QNetworkReply* reply) override;
    void Finished(QNetworkReply* reply) override;

private:
    void Fail(const QString& reason, int errorCode);

    QString mVideoID;
    QString mFilePath;
    QFile mPartial;
    bool mIsFinished = false;
    bool mWriteFailed = false;
    qint64 mWritten = 0;
    QString mWriteError;
};
