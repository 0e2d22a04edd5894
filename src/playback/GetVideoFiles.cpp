#include "playback/GetVideoFiles.h"

#include <QNetworkReply>

GetVideoFiles::GetVideoFiles(const ServiceContext& context, QObject* parent)
    : HttpConnection(context, parent) {
    // A video may take minutes to arrive: only silence ends it.
    SetTimeout(TimeoutMs);
    SetTimeoutRule(TimeoutRule::Silence);
    // Signed storage links may point at another host; the address carries no token of ours.
    SetRedirectRule(RedirectRule::AnyHttps);
}

GetVideoFiles::~GetVideoFiles() {
    Stop();
}

void GetVideoFiles::Start(const QUrl& url, const QString& filePath) {
    mFilePath = filePath;
    mIsFinished = false;
    mWriteFailed = false;
    mWritten = 0;
    mPartial.close();
    mPartial.setFileName(PartialPath());
    Send("GET", url);
}

void GetVideoFiles::Stop() {
    disconnect();
    if (mIsFinished)
        return;
    Abort();
    mPartial.close();
    if (!mFilePath.isEmpty())
        QFile::remove(PartialPath());
}

void GetVideoFiles::DataArrived(QNetworkReply* reply) {
    // An aborted reply is closed and has nothing left to read.
    if (!reply->isOpen())
        return;
    // Without a bound the network thread runs ahead of the disk and buffers the difference.
    if (reply->readBufferSize() != ReadBufferSize)
        reply->setReadBufferSize(ReadBufferSize);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200 || mWriteFailed) {
        // Not a video: nothing of it is kept.
        reply->readAll();
        return;
    }
    if (!mPartial.isOpen() && !mPartial.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        mWriteFailed = true;
        mWriteError = mPartial.errorString();
        reply->readAll();
        return;
    }
    qint64 received = 0;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = reply->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        received += n;
        mWritten += n;
        if (mPartial.write(buffer, n) != n) {
            mWriteFailed = true;
            mWriteError = mPartial.errorString();
            reply->readAll();
            break;
        }
    }
    if (received > 0)
        emit ReceivingProgressed(
            received, reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                          ? reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                          : -1);
}

void GetVideoFiles::Finished(QNetworkReply* reply) {
    DataArrived(reply);
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    const bool answered = statusAttribute.isValid();
    // Qt flags 4xx/5xx answers as errors too; for a 200 an error means the body broke off. A
    // cancelled reply (time-out, refused redirect) is broken whatever status it had reached.
    const bool broken = !answered || reply->error() == QNetworkReply::OperationCanceledError ||
                        (status == 200 && reply->error() != QNetworkReply::NoError);
    if (broken) {
        // The reason is shown to the user: without the shared-access signature of the address.
        QString reason = FailureReason(reply);
        for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded})
            reason.replace(reply->url().toString(format),
                           reply->url().toString(format | QUrl::RemoveQuery));
        Fail(reason, int(reply->error()));
        return;
    }
    if (status == 200) {
        if (mWriteFailed || (mPartial.isOpen() && !mPartial.flush())) {
            Fail(mWriteError.isEmpty() ? mPartial.errorString() : mWriteError, 0);
            return;
        }
        // An empty body, or less than the server announced, is no video.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (mWritten == 0 || (announced.isValid() && mWritten < announced.toLongLong())) {
            Fail(QStringLiteral("The video \u201c") + mVideoID +
                     QStringLiteral("\u201d arrived incomplete from the server."),
                 0);
            return;
        }
        mPartial.close();
        QFile::remove(mFilePath);
        if (!QFile::rename(PartialPath(), mFilePath)) {
            Fail(QStringLiteral("Could not store ") + mFilePath, 0);
            return;
        }
    }
    mIsFinished = true;
    emit FileReceived(reply->url(), status, status == 200 ? mFilePath : QString());
    // The body went to the file.
    Report(RequestResult::Answer(reply->url(), status, {}, int(reply->error())));
}

void GetVideoFiles::Fail(const QString& reason, int errorCode) {
    mPartial.close();
    QFile::remove(PartialPath());
    Report(RequestResult::Failure(reason, errorCode));
}
