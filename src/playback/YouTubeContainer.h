#pragma once

#include "playback/PlayerContainer.h"

#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

struct ServiceContext;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;
class YouTubePage;

// Plays one YouTube segment: shows the service's player page for the video in an embedded web
// view (HTMLViewer1) and follows what the page reports through its document title.
//
// Started by RepositionTimer (single): 500 ms later it arms LoadTimer; 2 s later the player page
// is loaded and StatusCheckTimer runs every 100 ms. It comes into view (unless a preview) only
// once the player page has loaded: until then the screen keeps what it showed. A player page
// that does not load (no connection, an error status, a refused certificate, a video ID that is
// not one) is never shown: the segment ends at the next tick, after PageFailed. Otherwise, in
// the playback window, the segment ends at the first tick whose title is not "PLAYING" (any
// letter case) once 10 s have passed since embedding. A preview never ends by itself; a number
// the page reports as its title is the volume the viewer chose, announced by VolumeReported.
//
// The web engine runs only while a player exists: each player has its own off-the-record
// profile, and closing the player releases the page and the profile, so the page's process ends.
class YouTubeContainer : public PlayerContainer {
    Q_OBJECT
public:
    // `context` is kept by the maker for the player's life.
    explicit YouTubeContainer(const ServiceContext& context, QWidget* parent = nullptr);
    ~YouTubeContainer() override;

    static constexpr const char* StartPage =
        "<html><head><title>READY</title></head><body bgcolor='black'></body></html>";

    QString VideoID() const { return mVideoID; }
    void SetVideoID(const QString& id) { mVideoID = id; }
    // The last document title the web view reported; "READY" at first.
    QString YouTubeStatus() const { return mYouTubeStatus; }

    // The player page for this player's video, volume and setting; invalid when VideoID is not
    // a YouTube video ID (such a segment never plays and is given up).
    QUrl PlayerPageAddress() const;

    // nullptr once the player has closed.
    QWebEngineView* HTMLViewer1() const { return mWebView; }
    QTimer* LoadTimer() const { return mLoadTimer; }

    // Switches on RepositionTimer, single.
    void Start() override;

    // Titles of the page: playing (any letter case), and a volume from the page's controls (a
    // whole number 0..100).
    static bool IsPlaying(const QString& title);
    static bool IsVolume(const QString& title);

signals:
    // Preview: the page's title is a volume the viewer set with its controls, as the page wrote
    // it; reported at every status tick while it stands.
    void VolumeReported(const QString& volume);
    // The player page could not be loaded; `reason` is readable, in lower case ("its YouTube
    // page did not load (...)"). The segment ends at the next tick.
    void PageFailed(const QString& reason);

protected:
    void OnRepositionTimer() override;
    void Shutdown() override;

private:
    const ServiceContext& mContext;
    void OnWebViewOpen();
    void OnWebViewTitleChanged(const QString& title);
    void OnLoadTimer();
    void OnPageLoading(const QWebEngineLoadingInfo& info);
    void PlayerPageFailed(const QString& reason);
    Outcome<void> Tick() override;
    void ReleaseWebEngine();

    QString mVideoID;
    QString mYouTubeStatus = QStringLiteral("READY");
    // A renderer that ended under the page, reported by the next tick.
    std::optional<QPair<QString, int>> mRendererEnded;
    bool mPageGone = false;
    // RepositionTimer has fired; the player page has loaded, or failed to.
    bool mIntoViewDue = false;
    bool mPageLoaded = false;
    bool mPageFailed = false;

    QWebEngineProfile* mProfile = nullptr;
    YouTubePage* mPage = nullptr;
    QWebEngineView* mWebView = nullptr;
    QTimer* mLoadTimer;
};
