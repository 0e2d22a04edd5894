#include "playback/ServiceVideoContainer.h"

#include "base/SystemLog.h"
#include "net/HttpConnection.h"
#include "playback/ContentCache.h"
#include "playback/PlaybackError.h"
#include "playback/PlaybackTiming.h"
#include "playback/SasTokenRequest.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

ServiceVideoContainer::ServiceVideoContainer(const ServiceContext& context, QWidget* parent)
    : MovieContainer(QStringLiteral("ZUNOContainer"), parent), mContext(context) {}

ServiceVideoContainer::~ServiceVideoContainer() = default;

QString ServiceVideoContainer::ContentFolder() {
    return ContentCache::DefaultFolder();
}

void ServiceVideoContainer::resizeEvent(QResizeEvent* event) {
    // A preview's picture keeps the size its owner gave it.
    if (IsPreview())
        PlayerContainer::resizeEvent(event);
    else
        MovieContainer::resizeEvent(event);
}

void ServiceVideoContainer::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

Outcome<void> ServiceVideoContainer::Tick() {
    switch (mWatch.MovieStatus()) {
    case MovieWatch::NotStarted:
        FirstTick();
        break;
    case MovieWatch::StartRequested:
        // A preview that does not start waits for its owner.
        if (!IsPreview())
            TimeOutTest();
        break;
    case MovieWatch::Playing:
        if (!mWatch.CheckStall(Time().MonotonicMs()))
            QRStep();
        break;
    default: // stopped: the end, no earlier than the give-up time after opening
        // A preview whose stream failed is no preview that ended: it waits for its owner.
        if (IsPreview() && mWatch.Failed())
            break;
        TimeOutTest();
        break;
    }
    return {};
}

void ServiceVideoContainer::FirstTick() {
    mWatch.SetMovieStatus(MovieWatch::StartRequested);
    // The token comes back asynchronously; the ticks in between apply the time-out test.
    AskForToken();
}

void ServiceVideoContainer::FindMovie() {
    // Asked while the segment before plays: the video opens only when the service answers.
    AskForToken();
}

void ServiceVideoContainer::GoOnStage() {
    MovieContainer::GoOnStage();
    if (IsOnStage())
        QRStep();
}

void ServiceVideoContainer::AskForToken() {
    if (!mToken) {
        mToken = new SasTokenRequest(mContext, this);
        connect(mToken, &SasTokenRequest::Answered, this, &ServiceVideoContainer::TokenAnswered);
    }
    mToken->Request();
}

void ServiceVideoContainer::TokenAnswered(const RequestResult& token) {
    if (IsClosed() || mWatch.MovieStatus() != MovieWatch::StartRequested)
        return;
    if (!token.IsOK()) {
        // An answer other than 200 is no error of ours; a request that got no answer is.
        if (!token.answered)
            SystemLog::error(PlaybackError::LogLine(token.reason, token.errorCode));
        FailPreparation();
        return;
    }
    // A slug that is not a plain file name is given up like a missing video.
    if (IsPreview()) {
        const QUrl stream =
            ContentCache::AssetAddress(mContext.settings, mMarketing, false, mVideoID, token.body);
        if (stream.isValid())
            OpenStream(stream);
        return;
    }
    const QString file = ContentCache::FilePath(ContentFolder(), mVideoID);
    if (file.isEmpty()) {
        FailPreparation();
        return;
    }
    if (IsStaged()) {
        // The file is not checked first: one that is missing or broken fails to open.
        OpenPaused(QUrl::fromLocalFile(file));
        return;
    }
    mPlayer->setSource(QUrl::fromLocalFile(file));
    PlayAtSegmentVolume();
    RepositionTimer()->start();
}

void ServiceVideoContainer::OpenStream(const QUrl& url) {
    // Fetched by the program's own HTTPS client, which trusts what the settings say and checks
    // every certificate; the movie player reads the body as it arrives.
    QNetworkRequest request(url);
    HttpConnection::PrepareRequest(request, mContext.settings);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    mStream = HttpConnection::Network()->get(request);
    mStream->setParent(this);
    // The movie player reads at playing speed; the rest waits on the network, not in memory.
    mStream->setReadBufferSize(StreamBufferSize);
    QNetworkReply* stream = mStream;
    connect(stream, &QNetworkReply::metaDataChanged, this, [this, stream, url] {
        if (stream != mStream || mPlayer->sourceDevice())
            return;
        if (stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            // Not a video: the preview stays empty until its owner closes it.
            stream->abort();
            return;
        }
        mPlayer->setSourceDevice(stream, url);
        PlayAtSegmentVolume();
    });
}

void ServiceVideoContainer::QRStep() {
    if (IsPreview() || mQRRendered || QRType() <= 0)
        return;
    mQRRendered = true;
    emit QRWindowDue(this);
}

QRect ServiceVideoContainer::IntoViewRect() const {
    // The playback window's own size (the local movie player takes the screen's).
    if (const QWidget* window = parentWidget())
        return QRect(QPoint(0, 0), window->size());
    return PlayerContainer::IntoViewRect();
}

void ServiceVideoContainer::Shutdown() {
    if (mToken)
        mToken->Abort();
    MovieContainer::Shutdown();
    if (mStream) {
        mStream->disconnect(this);
        mStream->abort();
    }
}
