#include "playback/ContentDownloads.h"

#include "playback/ContentCache.h"
#include "playback/GetVideoFiles.h"
#include "playback/SasTokenRequest.h"
#include "playlist/PlaylistModel.h"

#include <QDir>
#include <QFile>
#include <algorithm>

ContentDownloads::ContentDownloads(QObject* parent) : QObject(parent) {}

ContentDownloads::~ContentDownloads() {
    StopAll();
}

bool ContentDownloads::IsAskingForToken() const {
    return mToken && mToken->IsWaiting();
}

void ContentDownloads::Start(const PlaylistModel& playlist, const QString& folder, bool wide) {
    StopAll();
    EduVideoIDsToDownload.clear();
    MarkVideoIDsToDownload.clear();
    VideoFileDownloaders.clear();
    VideoBytesReceived = 0;
    mStarted = 0;
    mFinished = 0;
    mFolder = folder;
    mWide = wide;
    if (playlist.RowCount() == 0)
        return;
    // Left by a run that ended without closing this window; nothing else writes them.
    if (!folder.isEmpty())
        for (const QString& stale :
             QDir(folder).entryList({QStringLiteral("*.mp4.part")}, QDir::Files))
            QFile::remove(folder + u'/' + stale);

    for (int row = 0; row < playlist.RowCount(); ++row) {
        const QString slug = playlist.Cell(row, Segment::Source);
        // A slug that is not a plain file name gets no download; its player gives it up.
        if (!ContentCache::IsValidSlug(slug))
            continue;
        const Segment::Type type = Segment::TypeOf(playlist.Cell(row, Segment::Kind));
        if (!Segment::IsServiceVideo(type))
            continue;
        QStringList& ids =
            type == Segment::Type::Education ? EduVideoIDsToDownload : MarkVideoIDsToDownload;
        if (!ids.contains(slug))
            ids.append(slug);
    }

    if (!mToken) {
        mToken = new SasTokenRequest(this);
        connect(mToken, &SasTokenRequest::Answered, this,
                [this](const RequestResult& result) { TokenAnswered(result); });
    }
    // Asked even when every file is present.
    mToken->Request();
}

void ContentDownloads::TokenAnswered(const RequestResult& token) {
    if (token.IsOK()) {
        StartDownloads(EduVideoIDsToDownload, false, token.body);
        StartDownloads(MarkVideoIDsToDownload, true, token.body);
    }
    emit Ready();
}

void ContentDownloads::StartDownloads(const QStringList& slugs, bool marketing,
                                      const QByteArray& token) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& slug : slugs) {
        const QString path = ContentCache::FilePath(mFolder, slug);
        if (path.isEmpty() || ContentCache::KeepCachedFile(path, now))
            continue;
        // The folder is flat: an education and a marketing video of the same slug are one file,
        // and two transfers into it would mix their bytes.
        if (std::any_of(VideoFileDownloaders.cbegin(), VideoFileDownloaders.cend(),
                        [&](const auto& d) { return d && d->FilePath() == path; }))
            continue;
        auto* download = new GetVideoFiles(this);
        download->SetVideoID(slug);
        connect(download, &GetVideoFiles::ReceivingProgressed, this, [this](qint64 bytes) {
            VideoBytesReceived += bytes;
            emit BytesReceived(VideoBytesReceived);
        });
        connect(download, &GetVideoFiles::FileReceived, this, [this, slug] {
            ++mFinished;
            emit DownloadFinished(slug);
        });
        connect(download, &HttpConnection::Completed, this, [this](const RequestResult& result) {
            if (!result.answered)
                emit Failed(result.reason);
        });
        download->Start(ContentCache::AssetAddress(marketing, mWide, slug, token), path);
        VideoFileDownloaders.append(download);
        ++mStarted;
        emit DownloadStarted(slug);
    }
}

void ContentDownloads::StopAll() {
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
