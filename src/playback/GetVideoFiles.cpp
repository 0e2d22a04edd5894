#include "playback/GetVideoFiles.h"

#include <QFileInfo>
#include <QLocale>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStorageInfo>

namespace {
// Between two looks at the free space, at most this much is written.
constexpr qint64 kDiskCheckMaxBytes = 8 << 20;
constexpr qint64 kDiskCheckMinBytes = 64 << 10;

QString Size(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1);
}
} // namespace

GetVideoFiles::GetVideoFiles(const ServiceContext& context, QObject* parent)
    : HttpConnection(context, parent) {
    // A video may take minutes to arrive: only silence ends it.
    SetTimeout(TimeoutMs);
    SetTimeoutRule(TimeoutRule::Silence);
    // Signed storage links may point at another host; the address carries no token of ours.
    SetRedirectRule(RedirectRule::AnyHttps);
    mRateWindow.setTimerType(Qt::PreciseTimer);
    connect(&mRateWindow, &QTimer::timeout, this, &GetVideoFiles::CheckRate);
}

GetVideoFiles::~GetVideoFiles() {
    Stop();
}

void GetVideoFiles::Start(const QUrl& url, const QString& filePath, qint64 resumeTotal) {
    mFilePath = filePath;
    mUrl = url;
    mIsFinished = false;
    mHandedOver = false;
    mStartedOver = false;
    mPartial.close();
    mPartial.setFileName(PartialPath());
    ClearRequestHeaders();
    const qint64 have = QFileInfo(PartialPath()).size();
    if (resumeTotal > 0 && have > 0 && have < resumeTotal) {
        mOffset = have;
        mResumeTotal = resumeTotal;
        SetRequestHeader("Range", "bytes=" + QByteArray::number(have) + '-');
    } else {
        QFile::remove(PartialPath());
        mOffset = 0;
        mResumeTotal = -1;
    }
    mAccepted = false;
    mDropPartial = false;
    mStartOver = false;
    mTotal = -1;
    mKeptTotal = -1;
    mWritten = 0;
    mNextDiskCheck = 0;
    Send("GET", url);
}

void GetVideoFiles::Stop() {
    disconnect();
    mRateWindow.stop();
    Abort();
    if (mIsFinished || mHandedOver)
        return;
    mPartial.close();
    if (!mFilePath.isEmpty())
        QFile::remove(PartialPath());
}

qint64 GetVideoFiles::HandOverPartial() {
    if (mIsFinished || IsBusy() || mKeptTotal <= 0 || !QFileInfo::exists(PartialPath()))
        return -1;
    mHandedOver = true;
    return mKeptTotal;
}

QString GetVideoFiles::Named(const QString& text, const QString& detail) const {
    // One pass, so that a "%" in the slug is never taken for a place of its own.
    const QString name = QStringLiteral("\u201c") + mVideoID + QStringLiteral("\u201d");
    return detail.isNull() ? text.arg(name) : text.arg(name, detail);
}

void GetVideoFiles::GiveUp(QNetworkReply* reply, const QString& reason) {
    mDropPartial = true;
    mRateWindow.stop();
    Refuse(reply, reason);
}

QString GetVideoFiles::TooLarge() const {
    return Named(QStringLiteral("The video %1 is larger than %2; it was not downloaded."),
                 Size(mLimits.maxVideoBytes));
}

bool GetVideoFiles::KeepsReserve(QNetworkReply* reply, qint64 stillToWrite) {
    const QStorageInfo disk(QFileInfo(mFilePath).absolutePath());
    const qint64 free = disk.bytesAvailable();
    // A file system that tells nothing is not refused: the write itself still fails when full.
    if (!disk.isValid() || free < 0)
        return true;
    const qint64 headroom = free - qMax<qint64>(stillToWrite, 0) - mLimits.freeSpaceReserve;
    if (headroom < 0) {
        GiveUp(reply, Named(QStringLiteral("There is not enough free disk space for the video %1: "
                                           "%2 must stay free on the disk of the content folder."),
                            Size(mLimits.freeSpaceReserve)));
        return false;
    }
    // Looked at again sooner as the reserve comes nearer.
    mNextDiskCheck = mWritten + qBound(kDiskCheckMinBytes, headroom / 2, kDiskCheckMaxBytes);
    return true;
}

bool GetVideoFiles::Accept(QNetworkReply* reply, int status) {
    mAccepted = true;
    mCurrent = reply;
    if (status == 206) {
        // Only the rest that was asked for, of the file the earlier try was reading, continues
        // the partial file.
        static const QRegularExpression range(QStringLiteral(R"(^bytes (\d+)-(\d+)/(\d+)$)"));
        const auto match =
            range.match(QString::fromLatin1(reply->rawHeader("Content-Range")).trimmed());
        const qint64 total = match.hasMatch() ? match.captured(3).toLongLong() : -1;
        if (!match.hasMatch() || match.captured(1).toLongLong() != mOffset || mOffset == 0 ||
            total != mResumeTotal) {
            if (mStartedOver) {
                GiveUp(reply, Named(QStringLiteral("The video %1 changed on the server while it "
                                                   "was being downloaded.")));
                return false;
            }
            mStartOver = true;
            Refuse(reply, QStringLiteral("Asked again for the whole file."));
            return false;
        }
        mTotal = total;
    } else {
        // The whole file: whatever an earlier try kept is replaced.
        mOffset = 0;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        mTotal = length.isValid() ? length.toLongLong() : -1;
    }
    if (mTotal > mLimits.maxVideoBytes) {
        GiveUp(reply, TooLarge());
        return false;
    }
    if (!KeepsReserve(reply, mTotal >= 0 ? mTotal - mOffset : 0))
        return false;
    const QIODevice::OpenMode mode = mOffset > 0 ? QIODevice::WriteOnly | QIODevice::Append
                                                 : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!mPartial.open(mode) || mPartial.size() != mOffset) {
        GiveUp(reply, mPartial.errorString());
        return false;
    }
    mWindowBytes = 0;
    mWindowStartMs = Context().clock.MonotonicMs();
    mRateWindow.start(mLimits.rateWindowMs);
    return true;
}

void GetVideoFiles::CheckRate() {
    const qint64 now = Context().clock.MonotonicMs();
    const qint64 elapsed = now - mWindowStartMs;
    mWindowStartMs = now;
    const qint64 bytes = mWindowBytes;
    mWindowBytes = 0;
    if (mCurrent && bytes * 1000 < mLimits.minBytesPerSecond * elapsed)
        GiveUp(mCurrent, Named(QStringLiteral("The video %1 arrived too slowly (less than %2)."),
                               QStringLiteral("%1 a second for %2 seconds")
                                   .arg(Size(mLimits.minBytesPerSecond))
                                   .arg(mLimits.rateWindowMs / 1000.0)));
}

void GetVideoFiles::DataArrived(QNetworkReply* reply) {
    // An aborted reply is closed and has nothing left to read.
    if (!reply->isOpen())
        return;
    // Without a bound the network thread runs ahead of the disk and buffers the difference.
    if (reply->readBufferSize() != ReadBufferSize)
        reply->setReadBufferSize(ReadBufferSize);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200 && status != 206) {
        // Not a video: nothing of it is kept.
        reply->readAll();
        return;
    }
    if (!mAccepted && !Accept(reply, status))
        return;
    qint64 received = 0;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = reply->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (mOffset + mWritten + n > mLimits.maxVideoBytes) {
            GiveUp(reply, TooLarge());
            return;
        }
        if (mPartial.write(buffer, n) != n) {
            GiveUp(reply, mPartial.errorString());
            return;
        }
        received += n;
        mWritten += n;
        mWindowBytes += n;
        if (mWritten >= mNextDiskCheck && !KeepsReserve(reply, 0))
            return;
    }
    if (received > 0)
        emit ReceivingProgressed(
            received, reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                          ? reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                          : -1);
}

void GetVideoFiles::Finished(QNetworkReply* reply) {
    DataArrived(reply);
    mRateWindow.stop();
    mCurrent = nullptr;
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    const bool body = status == 200 || status == 206;
    // The partial file was of no use to the storage (a range past its end, or a 206 of another
    // file): ask once more for the whole file.
    if (mStartOver || (status == 416 && mOffset > 0 && !mStartedOver)) {
        mPartial.close();
        Start(mUrl, mFilePath);
        mStartedOver = true;
        return;
    }
    const bool answered = statusAttribute.isValid();
    // Qt flags 4xx/5xx answers as errors too; for a body an error means it broke off. A
    // cancelled reply (time-out, refused redirect, a limit) is broken whatever status it had.
    const bool broken = !answered || reply->error() == QNetworkReply::OperationCanceledError ||
                        (body && reply->error() != QNetworkReply::NoError);
    const bool flushed = !mPartial.isOpen() || mPartial.flush();
    const qint64 size = mOffset + mWritten;
    // What arrived of a known length is a prefix of the video: the next try asks for the rest.
    const qint64 total = mAccepted ? mTotal : mResumeTotal;
    const qint64 keep = !mDropPartial && flushed && size > 0 && size < total ? total : -1;
    if (broken) {
        // The reason is shown to the user: without the shared-access signature of the address.
        QString reason = FailureReason(reply);
        for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded})
            reason.replace(reply->url().toString(format),
                           reply->url().toString(format | QUrl::RemoveQuery));
        Fail(reason, int(reply->error()), keep);
        return;
    }
    if (body) {
        if (!flushed) {
            Fail(mPartial.errorString(), 0, -1);
            return;
        }
        // An empty body, or less than the server announced, is no video.
        if (size == 0 || (mTotal >= 0 && size != mTotal)) {
            Fail(Named(QStringLiteral("The video %1 arrived incomplete from the server.")), 0,
                 keep);
            return;
        }
        mPartial.close();
        QFile::remove(mFilePath);
        if (!QFile::rename(PartialPath(), mFilePath)) {
            Fail(QStringLiteral("Could not store ") + mFilePath, 0, -1);
            return;
        }
    } else {
        // An error answer: what an earlier try kept is of no use now.
        mPartial.close();
        QFile::remove(PartialPath());
    }
    mIsFinished = true;
    // A resumed file is whole now, as after a 200.
    const int reported = body ? 200 : status;
    emit FileReceived(reply->url(), reported, body ? mFilePath : QString());
    // The body went to the file.
    Report(RequestResult::Answer(reply->url(), reported, {}, int(reply->error())));
}

void GetVideoFiles::Fail(const QString& reason, int errorCode, qint64 keptTotal) {
    mPartial.close();
    mKeptTotal = keptTotal;
    if (keptTotal <= 0)
        QFile::remove(PartialPath());
    Report(RequestResult::Failure(reason, errorCode));
}
