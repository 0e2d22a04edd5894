#include "playback/YouTubeContainer.h"

#include "base/ServiceContext.h"
#include "playback/PlaybackError.h"
#include "playback/PlaybackTiming.h"
#include "playback/YouTubeAddress.h"
#include "playback/YouTubePage.h"

#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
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
    PlayerContainer::OnRepositionTimer();
    mLoadTimer->start();
}

void YouTubeContainer::OnLoadTimer() {
    // A video ID that is not one is never sent anywhere; the page stays "READY" and the segment
    // is given up like a video that does not start.
    const QUrl page = PlayerPageAddress();
    if (page.isValid() && mPage) {
        mPage->SetPlayerPage(page);
        mPage->load(page);
    }
    StatusCheckTimer()->start();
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
