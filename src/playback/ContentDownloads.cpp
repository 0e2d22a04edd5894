#include "playback/ContentDownloads.h"

#include "base/ServiceContext.h"
#include "base/SystemLog.h"
#include "playback/ContentCache.h"
#include "playback/GetVideoFiles.h"
#include "playback/SasTokenRequest.h"
#include "playlist/PlaylistModel.h"

#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int kRetryFirstMs = 30000;
constexpr int kRetryGrowth = 20;
} // namespace

ContentDownloads::ContentDownloads(const ServiceContext& context, QObject* parent)
    : QObject(parent), mContext(context), mRetryTimer(new QTimer(this)),
      mRetryDelay(RetryFirstMs()) {
    mRetryTimer->setSingleShot(true);
    connect(mRetryTimer, &QTimer::timeout, this, &ContentDownloads::RetryNow);
}

ContentDownloads::~ContentDownloads() {
    StopAll();
}

int ContentDownloads::RetryFirstMs() {
    // Read once: a test shortens the waits for the whole process, never halfway through.
    static const int first = [] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("REELMONT_DOWNLOAD_RETRY_MS", &ok);
        return ok && ms > 0 ? ms : kRetryFirstMs;
    }();
    return first;
}

int ContentDownloads::RetryMaxMs() {
    return RetryFirstMs() * kRetryGrowth;
}

void ContentDownloads::Start(const PlaylistModel& playlist, const QString& folder, bool wide) {
    StopAll();
    EduVideoIDsToDownload.clear();
    MarkVideoIDsToDownload.clear();
    VideoFileDownloaders.clear();
    VideoBytesReceived = 0;
    mFirstRound.clear();
    mStarted = 0;
    mFinished = 0;
    mFailed = 0;
    mPending.clear();
    mRetryDelay = RetryFirstMs();
    mFolder = folder;
    mWide = wide;
    if (playlist.RowCount() == 0)
        return;

    for (int row = 0; row < playlist.RowCount(); ++row) {
        const Segment& segment = playlist.At(row);
        const QString& slug = segment.SourceText();
        // A slug that is not a plain file name gets no download; its player gives it up.
        if (!ContentCache::IsValidSlug(slug))
            continue;
        const Segment::Type type = segment.KindType();
        if (!Segment::IsServiceVideo(type))
            continue;
        QStringList& ids =
            type == Segment::Type::Education ? EduVideoIDsToDownload : MarkVideoIDsToDownload;
        if (!ids.contains(slug))
            ids.append(slug);
    }

    // Nothing is being written now (StopAll above): every partial file is stale, left by a run
    // that ended without closing this window. Videos this playlist names keep the 30-day rule of
    // the downloads below.
    if (mCleansFolder)
        LogRemoved(ContentCache::RemoveUnused(
            folder, EduVideoIDsToDownload + MarkVideoIDsToDownload, mContext.clock.WallNow()));

    // Asked even when every file is present.
    mAskingFirstToken = true;
    AskForToken();
}

void ContentDownloads::LogRemoved(const QStringList& names) {
    if (names.isEmpty())
        return;
    // One line however full the folder was.
    constexpr int kNamed = 20;
    QString line = QStringLiteral("Content folder: removed %1 unused or unfinished file(s): ")
                       .arg(names.size()) +
                   names.mid(0, kNamed).join(QStringLiteral(", "));
    if (names.size() > kNamed)
        line += QStringLiteral(" and %1 more").arg(names.size() - kNamed);
    SystemLog::error(line);
}

void ContentDownloads::AskForToken() {
    if (!mToken) {
        mToken = new SasTokenRequest(mContext, this);
        connect(mToken, &SasTokenRequest::Answered, this,
                [this](const RequestResult& result) { TokenAnswered(result); });
    }
    mToken->Request();
}

void ContentDownloads::TokenAnswered(const RequestResult& token) {
    const bool firstRound = mAskingFirstToken;
    mAskingFirstToken = false;
    const QString refusal =
        token.answered ? QStringLiteral("The service answered the token request with status ") +
                             QString::number(token.status)
                       : token.reason;
    if (firstRound) {
        if (token.IsOK()) {
            StartDownloads(EduVideoIDsToDownload, false, token.body, true);
            StartDownloads(MarkVideoIDsToDownload, true, token.body, true);
        } else {
            // Nothing is fetched this time; what is missing is tried again later.
            for (const QString& slug : Missing(EduVideoIDsToDownload + MarkVideoIDsToDownload))
                RetryLater(slug, refusal);
        }
        emit Ready();
        return;
    }
    // A retry round: every video still missing and not on its way.
    QStringList due;
    for (const QString& slug : std::as_const(mPending))
        if (!mRunning.contains(slug))
            due.append(slug);
    for (const QString& slug : due) {
        if (!token.IsOK()) {
            RetryLater(slug, refusal);
            continue;
        }
        const QString path = ContentCache::FilePath(mFolder, slug);
        if (ContentCache::KeepCachedFile(path, mContext.clock.WallNow())) {
            mPending.removeAll(slug);
            emit DownloadFinished(slug);
            continue;
        }
        StartDownload(slug, !EduVideoIDsToDownload.contains(slug), token.body, false);
    }
}

QStringList ContentDownloads::Missing(const QStringList& slugs) const {
    QStringList missing;
    for (const QString& slug : slugs) {
        const QString path = ContentCache::FilePath(mFolder, slug);
        if (!path.isEmpty() && !QFileInfo::exists(path) && !missing.contains(slug))
            missing.append(slug);
    }
    return missing;
}

void ContentDownloads::StartDownloads(const QStringList& slugs, bool marketing,
                                      const QByteArray& token, bool firstRound) {
    const QDateTime now = mContext.clock.WallNow();
    for (const QString& slug : slugs) {
        const QString path = ContentCache::FilePath(mFolder, slug);
        if (path.isEmpty() || ContentCache::KeepCachedFile(path, now))
            continue;
        // The folder is flat: an education and a marketing video of the same slug are one file,
        // and two transfers into it would mix their bytes.
        if (mRunning.contains(slug) ||
            std::any_of(VideoFileDownloaders.cbegin(), VideoFileDownloaders.cend(),
                        [&](const auto& d) { return d && d->FilePath() == path; }))
            continue;
        StartDownload(slug, marketing, token, firstRound);
    }
}

void ContentDownloads::StartDownload(const QString& slug, bool marketing, const QByteArray& token,
                                     bool firstRound) {
    const QString path = ContentCache::FilePath(mFolder, slug);
    auto* download = new GetVideoFiles(mContext, this);
    download->SetVideoID(slug);
    // A retry takes the place of the try before it, which is over: one object per video.
    auto earlier = std::find_if(VideoFileDownloaders.begin(), VideoFileDownloaders.end(),
                                [&](const auto& d) { return d && d->FilePath() == path; });
    qint64 resumeTotal = -1;
    if (earlier != VideoFileDownloaders.end()) {
        GetVideoFiles* old = *earlier;
        *earlier = download;
        // What the try before kept is continued, not fetched again.
        resumeTotal = old->HandOverPartial();
        old->Stop();
        old->deleteLater();
    } else {
        VideoFileDownloaders.append(download);
    }
    connect(download, &GetVideoFiles::ReceivingProgressed, this,
            [this, slug](qint64 bytes, qint64 total) {
                VideoBytesReceived += bytes;
                auto first = mFirstRound.find(slug);
                if (first != mFirstRound.end()) {
                    // The first answer is for the whole file; a resumed one announces the rest.
                    if (first->length < 0 && total >= 0)
                        first->length = first->received + total;
                    first->received += bytes;
                    // A try that starts over brings the same bytes again.
                    if (first->length >= 0)
                        first->received = std::min(first->received, first->length);
                }
                emit BytesReceived(VideoBytesReceived);
            });
    connect(download, &GetVideoFiles::FileReceived, this,
            [this, slug, firstRound](const QUrl&, int status, const QString&) {
                // An error answer is no video: nothing was kept, and it is tried again.
                DownloadEnded(slug,
                              status == 200 ? QString()
                                            : QStringLiteral("The server answered with status ") +
                                                  QString::number(status),
                              firstRound);
            });
    connect(download, &HttpConnection::Completed, this,
            [this, slug, firstRound](const RequestResult& result) {
                if (!result.answered)
                    DownloadEnded(slug, result.reason, firstRound);
            });
    mRunning.insert(slug);
    download->SetLimits(mLimits);
    download->Start(ContentCache::AssetAddress(mContext.settings, marketing, mWide, slug, token),
                    path, resumeTotal);
    if (firstRound) {
        mFirstRound.insert(slug, Sizes{});
        ++mStarted;
        emit DownloadStarted(slug);
    }
}

void ContentDownloads::DownloadEnded(const QString& slug, const QString& failure, bool firstRound) {
    mRunning.remove(slug);
    if (firstRound) {
        ++(failure.isEmpty() ? mFinished : mFailed);
        mFirstRound[slug].ended = true;
    }
    if (!failure.isEmpty()) {
        RetryLater(slug, failure);
        return;
    }
    mPending.removeAll(slug);
    emit DownloadFinished(slug);
}

qint64 ContentDownloads::FirstRoundTotal() const {
    qint64 total = 0;
    for (const Sizes& file : mFirstRound) {
        if (file.length < 0 && !file.ended)
            return -1;
        total += file.Length();
    }
    return total;
}

qint64 ContentDownloads::FirstRoundReceived() const {
    qint64 received = 0;
    for (const Sizes& file : mFirstRound)
        received += file.received;
    return received;
}

qint64 ContentDownloads::FirstRoundEnded() const {
    qint64 ended = 0;
    for (const Sizes& file : mFirstRound)
        ended += file.ended ? file.Length() : file.received;
    return ended;
}

void ContentDownloads::RetryLater(const QString& slug, const QString& reason) {
    if (!mPending.contains(slug))
        mPending.append(slug);
    if (!mRetryTimer->isActive())
        mRetryTimer->start(mRetryDelay);
    emit Failed(reason, slug);
}

void ContentDownloads::RetryNow() {
    mRetryDelay = std::min(mRetryDelay * 2, RetryMaxMs());
    // A token still on its way answers for this round too.
    if (mPending.isEmpty() || (mToken && mToken->IsWaiting()))
        return;
    AskForToken();
}

void ContentDownloads::StopAll() {
    mRetryTimer->stop();
    mAskingFirstToken = false;
    mRunning.clear();
    if (mToken) {
        mToken->disconnect(this);
        mToken->Abort();
        mToken->deleteLater();
        mToken = nullptr;
    }
    for (const auto& download : std::as_const(VideoFileDownloaders))
        if (download)
            download->Stop();
}
