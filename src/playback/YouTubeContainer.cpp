#include "playback/YouTubeContainer.h"

#include "base/ServiceContext.h"
#include "playback/PlaybackError.h"
#include "playback/PlaybackTiming.h"
#include "playback/YouTubeAddress.h"
#include "playback/YouTubePage.h"

#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

YouTubeContainer::YouTubeContainer(const ServiceContext& context, QWidget* parent)
    : PlayerContainer(parent), mContext(context), mLoadTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("YouTubeContainer"));

    mLoadTimer->setObjectName(QStringLiteral("LoadTimer"));
    mLoadTimer->setInterval(2000);
    mLoadTimer->setSingleShot(true);
    mLoadTimer->setTimerType(Qt::PreciseTimer);
    connect(mLoadTimer, &QTimer::timeout, this, &YouTubeContainer::OnLoadTimer);

    // An off-the-record profile of its own: nothing is kept on disk, and the web engine's page
    // process lives only as long as this player.
    mProfile = new QWebEngineProfile(this);
    mProfile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    mProfile->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    mPage = new YouTubePage(mProfile, mContext.settings, this);
    mPage->setBackgroundColor(Qt::black);

    mWebView = new QWebEngineView(this);
    mWebView->setObjectName(QStringLiteral("HTMLViewer1"));
    mWebView->setPage(mPage);
    // Fills the player, whatever its size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mWebView);
    connect(mPage, &QWebEnginePage::titleChanged, this, &YouTubeContainer::OnWebViewTitleChanged);
    connect(mPage, &QWebEnginePage::loadingChanged, this, &YouTubeContainer::OnPageLoading);
    connect(mPage, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                const char* what =
                    status == QWebEnginePage::CrashedTerminationStatus
                        ? "crashed"
                        : (status == QWebEnginePage::KilledTerminationStatus ? "was killed"
                                                                             : "ended abnormally");
                mRendererEnded =
                    qMakePair(QStringLiteral("The web page process of the YouTube player ") +
                                  QLatin1String(what),
                              exitCode);
            });
    OnWebViewOpen();
}

YouTubeContainer::~YouTubeContainer() {
    ReleaseWebEngine();
}

void YouTubeContainer::OnWebViewOpen() {
    // From memory, on the service's origin, where the player page comes from.
    mPage->ShowStartPage(
        QString::fromLatin1(StartPage),
        QUrl(QStringLiteral("https://") + mContext.settings.serviceHost + QLatin1Char('/')));
}

void YouTubeContainer::OnWebViewTitleChanged(const QString& title) {
    mYouTubeStatus = title;
}

QUrl YouTubeContainer::PlayerPageAddress() const {
    return YouTubeAddress::PlayerPage(mContext.settings.serviceHost, mVideoID, Volume(),
                                      IsPreview());
}

void YouTubeContainer::Start() {
    RepositionTimer()->start();
}

void YouTubeContainer::OnRepositionTimer() {
    mIntoViewDue = true;
    if (mPageLoaded)
        PlayerContainer::OnRepositionTimer();
    mLoadTimer->start();
}

void YouTubeContainer::OnLoadTimer() {
    // A video ID that is not one is never sent anywhere.
    const QUrl page = PlayerPageAddress();
    if (!page.isValid())
        PlayerPageFailed(QStringLiteral("\u201c") + mVideoID +
                         QStringLiteral("\u201d is not a YouTube video ID"));
    else if (mPage) {
        mPage->SetPlayerPage(page);
        mPage->load(page);
    }
    StatusCheckTimer()->start();
}

void YouTubeContainer::OnPageLoading(const QWebEngineLoadingInfo& info) {
    if (mPageFailed || !YouTubeAddress::SamePage(info.url(), PlayerPageAddress()) ||
        info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    // The web engine's own page for a failed load, or the server's page for an error status:
    // neither is something to show in a waiting room.
    const bool httpError = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                           info.errorCode() >= 400;
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !info.isErrorPage() &&
        !httpError) {
        mPageLoaded = true;
        if (mIntoViewDue)
            PlayerContainer::OnRepositionTimer();
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus && !info.isErrorPage())
        return; // stopped by the program itself: the player is closing
    QString reason;
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        reason = QStringLiteral("the server answered with status ");
        break;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        reason = QStringLiteral("the connection to the server failed: ");
        break;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        reason = QStringLiteral("the server gave no usable answer: ");
        break;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        reason = QStringLiteral("the server's certificate was not accepted: ");
        break;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        reason = QStringLiteral("the server's name was not found: ");
        break;
    default:
        break;
    }
    // The engine's own code name, which support can look up.
    reason += httpError || info.errorString().isEmpty() ? QString::number(info.errorCode())
                                                        : info.errorString();
    PlayerPageFailed(QStringLiteral("its YouTube page did not load (") + reason +
                     QStringLiteral(")"));
}

void YouTubeContainer::PlayerPageFailed(const QString& reason) {
    if (mPageFailed)
        return;
    mPageFailed = true;
    mPageLoaded = false;
    // Never painted over the picture, even where it had come into view before.
    if (mWebView)
        mWebView->hide();
    if (!IsPreview() && geometry().top() >= 0)
        move(-width(), -height());
    emit PageFailed(reason);
}

bool YouTubeContainer::IsPlaying(const QString& title) {
    return title.compare(QLatin1String("PLAYING"), Qt::CaseInsensitive) == 0;
}

bool YouTubeContainer::IsVolume(const QString& title) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    return digits.match(title).hasMatch() && title.toInt() <= 100;
}

Outcome<void> YouTubeContainer::Tick() {
    if (mRendererEnded) {
        // The page is gone and its last title no longer means anything.
        const auto ended = *mRendererEnded;
        mRendererEnded.reset();
        mPageGone = true;
        return PlaybackError::Failed(ended.first, ended.second);
    }
    if (mPageFailed && !IsPreview()) {
        Finish();
        return {};
    }
    if (IsPreview()) {
        if (IsVolume(mYouTubeStatus))
            emit VolumeReported(mYouTubeStatus);
        return {};
    }
    if (IsPlaying(mYouTubeStatus) && !mPageGone)
        return {};
    if (PlaybackTiming::Expired(StartMs(), Time().MonotonicMs()))
        Finish();
    return {};
}

void YouTubeContainer::Shutdown() {
    mLoadTimer->stop();
    ReleaseWebEngine();
}

void YouTubeContainer::ReleaseWebEngine() {
    // The page goes before its profile; with both gone the web engine lets the page's process
    // end at once instead of when this object is finally deleted.
    delete mWebView;
    mWebView = nullptr;
    delete mPage;
    mPage = nullptr;
    delete mProfile;
    mProfile = nullptr;
}
