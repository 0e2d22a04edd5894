#include "playback/BackdropWindow.h"

#include "account/UserAuthenticator.h"
#include "base/HeapSettings.h"
#include "base/ServiceContext.h"
#include "playback/ContentCache.h"
#include "playback/ContentDownloads.h"
#include "playback/FileContainer.h"
#include "playback/FloatingQRWindow.h"
#include "playback/KeyboardState.h"
#include "playback/PlayerFactory.h"
#include "playback/ScreenAwake.h"
#include "playback/ServiceVideoContainer.h"
#include "playback/VideoOutput.h"
#include "playback/VideoStage.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistModel.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QQuickWidget>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <algorithm>

using SegmentSequence::Player;

BackdropWindow::BackdropWindow(const ServiceContext& context, const UserAuthenticator& signIn)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), mContext(context), mSignIn(signIn),
      mSequencer(*this, context.clock), mNextSegmentTimer(new QTimer(this)),
      mWakeTimer(new QTimer(this)), mKeys(new KeyboardState(this)),
      mVideoDownloadProgressTimer(new QTimer(this)), mHeapTrimTimer(new QTimer(this)),
      mVideoDownloadProgressBar(new QProgressBar(this)), mDownloadingLabel(new QLabel(this)),
      mEmptyPlaylistLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("BackdropWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Brenlow"));
    setMinimumSize(64, 64);
    resize(518, 300);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    mNextSegmentTimer->setObjectName(QStringLiteral("NextSegmentTimer"));
    mNextSegmentTimer->setInterval(30);
    mNextSegmentTimer->setSingleShot(true);
    mVideoDownloadProgressTimer->setObjectName(QStringLiteral("VideoDownloadProgressTimer"));
    mVideoDownloadProgressTimer->setInterval(200);
    // Every change of segment frees a player's frames and buffers, which the C library keeps
    // unless asked: handed back now and then, in a pool thread, so a loop that runs for days
    // does not hold more memory the longer it runs.
    mHeapTrimTimer->setObjectName(QStringLiteral("HeapTrimTimer"));
    mHeapTrimTimer->setInterval(HeapTrimIntervalMs);
    connect(mHeapTrimTimer, &QTimer::timeout, this,
            [] { QThreadPool::globalInstance()->start([] { HeapSettings::ReturnFreeMemory(); }); });
    mHeapTrimTimer->start();

    mVideoDownloadProgressBar->setObjectName(QStringLiteral("VideoDownloadProgressBar"));
    mVideoDownloadProgressBar->setRange(0, 0);
    mVideoDownloadProgressBar->setValue(0);
    mVideoDownloadProgressBar->hide();
    mDownloadingLabel->setObjectName(QStringLiteral("DownloadingLabel"));
    mDownloadingLabel->setText(QStringLiteral("Downloading Content"));
    mDownloadingLabel->setAlignment(Qt::AlignCenter);
    QPalette grey = mDownloadingLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    mDownloadingLabel->setPalette(grey);
    mDownloadingLabel->hide();
    mEmptyPlaylistLabel->setObjectName(QStringLiteral("EmptyPlaylistLabel"));
    mEmptyPlaylistLabel->setText(QStringLiteral("The playlist is empty \u2014 press Escape"));
    mEmptyPlaylistLabel->setAlignment(Qt::AlignCenter);
    mEmptyPlaylistLabel->setPalette(grey);
    mEmptyPlaylistLabel->hide();

    mWakeTimer->setSingleShot(true);
    mWakeTimer->setTimerType(Qt::PreciseTimer);
    connect(mWakeTimer, &QTimer::timeout, this, [this] { mSequencer.TimeReached(); });
    connect(mNextSegmentTimer, &QTimer::timeout, this, [this] { mSequencer.Step(); });
    connect(mKeys, &KeyboardState::Pressed, this, &BackdropWindow::OnKeysPressed);
    connect(mKeys, &KeyboardState::Released, this, &BackdropWindow::OnKeysReleased);
    connect(mVideoDownloadProgressTimer, &QTimer::timeout, this,
            [this] { OnVideoDownloadProgressTimer(); });

    // Service videos wait for the service; they join the loop again as soon as it answers.
    connect(&mSignIn, &UserAuthenticator::OfflineChanged, this,
            [this](bool offline) { mSequencer.SetOffline(offline); });
    mScreenAwake = new ScreenAwake(this);
}

BackdropWindow::~BackdropWindow() {
    mSequencer.Close();
    // The players are deleted with the window's other children after this body has run: a closed
    // player's `destroyed` must not call back into a window whose members are already gone.
    for (QObject* child : children())
        disconnect(child, nullptr, this, nullptr);
}

void BackdropWindow::Play(PlaylistModel* playlist, QScreen* screen) {
    mPlaylist = playlist;
    mSequencer.SetPlaylist(playlist);
    mSequencer.SetOffline(mSignIn.IsOffline());
    mScreen = screen;
    MatchWebViewSurface();
    // On its screen before it shows, so it never flashes on another one.
    create();
    if (QWindow* handle = windowHandle())
        handle->setScreen(PlaybackScreen());
    show();
}

void BackdropWindow::PlayBlack(QScreen* screen) {
    mHeldBack = true;
    Play(nullptr, screen);
}

QScreen* BackdropWindow::PlaybackScreen() const {
    return mScreen ? mScreen.data() : QGuiApplication::primaryScreen();
}

FileContainer* BackdropWindow::FilePlayer() const {
    return qobject_cast<FileContainer*>(mPlayers.Of(Player::File));
}

MovieContainer* BackdropWindow::PreparedPlayer() const {
    return mPrepared;
}

void BackdropWindow::CloseQRWindow() {
    if (mQRWindow)
        mQRWindow->close();
    mQRWindow = nullptr;
}

void BackdropWindow::ShowQRWindow(ServiceVideoContainer* player) {
    if (mClosed || player != ServiceVideoPlayer() || player->QRType() <= 0)
        return;
    CloseQRWindow();
    // Part of this window, above the picture and everything else in it.
    auto* qr = new FloatingQRWindow(this, player->QR());
    mQRWindow = qr;
    qr->show();
    qr->raise();
}

void BackdropWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        OnOpen();
    }
}

void BackdropWindow::MatchWebViewSurface() {
    // A YouTube segment's web view draws with Qt Quick, which wants an OpenGL surface unless it
    // runs in software. Put into a window made without one, it has Qt rebuild the window's native
    // surface in the middle of playback. A Qt Quick view of our own, never shown, has the window
    // made with the surface that the web view will want from the start. Only where the video
    // itself is drawn with OpenGL: on the raster path the window's own picture would then go
    // through a software OpenGL, and a rebuilt surface is still asked for full screen again.
    // And only for a playlist that has a YouTube row: the view makes the whole window compose
    // through OpenGL, which on a software OpenGL cost a quarter more processor time and some
    // 100 MB while movies played. A YouTube row added while playing still gets its surface; the
    // window is then asked for full screen again (event()).
    if (VideoOutput::Chosen() != VideoOutput::Path::Gl)
        return;
    if (findChild<QQuickWidget*>(QStringLiteral("WebViewSurface"), Qt::FindDirectChildrenOnly))
        return;
    PlaylistModel* list = mPlaylist;
    bool youTube = false;
    for (int row = 0; list && row < list->RowCount() && !youTube; ++row)
        youTube = SegmentSequence::PlayerFor(list->At(row).KindType()) == Player::YouTube;
    if (!youTube)
        return;
    auto* quick = new QQuickWidget(this);
    quick->setObjectName(QStringLiteral("WebViewSurface"));
    quick->hide();
}

void BackdropWindow::AskForFullScreen() {
    QScreen* screen = PlaybackScreen();
    QWindow* handle = windowHandle();
    if (handle && handle->screen() != screen)
        handle->setScreen(screen);
    // Without a window manager full screen keeps the old size: size it to the screen first.
    setGeometry(screen->geometry());
    const Qt::WindowStates wanted = windowState() | Qt::WindowFullScreen;
    if (windowState() != wanted)
        setWindowState(wanted);
    else if (handle)
        // A new native surface starts in no state, while the widget remembers full screen.
        handle->setWindowStates(handle->windowStates() | Qt::WindowFullScreen);
    // Keys must reach this window even where the window manager holds back new windows' focus.
    raise();
    activateWindow();
}

bool BackdropWindow::event(QEvent* event) {
    // Qt may make the window's native surface anew (a child that needs another kind of surface);
    // the new one knows nothing of full screen until it is asked again.
    if (event->type() == QEvent::WinIdChange && mOpened && !mClosed && internalWinId())
        QTimer::singleShot(0, this, [this] {
            if (!mClosed && internalWinId())
                AskForFullScreen();
        });
    return QWidget::event(event);
}

void BackdropWindow::OnOpen() {
    AskForFullScreen();
    if (!mHeldBack)
        mScreenAwake->Hold();

    setCursor(Qt::BlankCursor);
    if (!mCursorHidden) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        mCursorHidden = true;
    }
    if (mHeldBack)
        return;
    DownloadAllVideos();
    // The first local movie is prepared while the downloads run: on the next turn of the event
    // loop, after the stage exists (on the gl path a movie opened before that may never hand
    // over its first frame).
    EnsureStage();
    QTimer::singleShot(0, this, [this] { mSequencer.Opened(); });
}

void BackdropWindow::DownloadAllVideos() {
    mVideoDownloadProgressBar->hide();
    mDownloadingLabel->hide();
    mVideoDownloadProgressBar->setRange(0, 0);
    mVideoDownloadProgressBar->setValue(0);
    if (!mDownloads) {
        mDownloads = new ContentDownloads(mContext, this);
        connect(mDownloads, &ContentDownloads::DownloadStarted, this, [this] {
            ShowDownloadProgress();
            mVideoDownloadProgressBar->show();
            mDownloadingLabel->show();
        });
        connect(mDownloads, &ContentDownloads::DownloadFinished, this,
                &BackdropWindow::OnDownloadsFinished);
        // The first check at once: with the content already in, playback need not wait a period.
        connect(mDownloads, &ContentDownloads::Ready, this, [this] {
            mVideoDownloadProgressTimer->start();
            OnVideoDownloadProgressTimer();
        });
        connect(mDownloads, &ContentDownloads::Failed, this, &BackdropWindow::OnDownloadsFailed);
    }
    mDownloadMeter.Reset();
    PlaylistModel* list = mPlaylist;
    if (!list)
        return;
    // With an empty playlist this asks nothing and nothing will play: a black screen that only
    // Escape leaves, which nobody would guess.
    mEmptyPlaylistLabel->setVisible(list->RowCount() == 0);
    if (list->RowCount() == 0)
        mEmptyPlaylistLabel->raise();
    mDownloads->Start(*list, ServiceVideoContainer::ContentFolder(), ContentCache::IsWide(width()));
    // Offline, the token may come only after its time limit, and no service video could play
    // anyway: the local movies start now, the download step goes on behind them.
    if (mSignIn.IsOffline() && list->RowCount() > 0)
        mSequencer.BeginPlayback();
}

void BackdropWindow::OnVideoDownloadProgressTimer() {
    if (!mDownloads)
        return;
    // The speed counts every byte (a retry's too); the amounts are the first round's.
    mDownloadMeter.Add(mContext.clock.MonotonicMs(), mDownloads->VideoBytesReceived);
    const qint64 total = mDownloads->FirstRoundTotal();
    mDownloadingLabel->setText(DownloadMeter::Text(total >= 0 ? mDownloads->FirstRoundReceived()
                                                              : mDownloads->VideoBytesReceived,
                                                   total, mDownloadMeter.BytesPerSecond()));
    ShowDownloadProgress();
    if (mDownloads->EndedCount() != mDownloads->StartedCount())
        return;
    mVideoDownloadProgressTimer->stop();
    mVideoDownloadProgressBar->hide();
    mDownloadingLabel->hide();
    mSequencer.BeginPlayback();
}

void BackdropWindow::ShowDownloadProgress() {
    const qint64 total = mDownloads->FirstRoundTotal();
    if (total > 0) {
        // In thousandths: a byte count does not fit the bar's int.
        mVideoDownloadProgressBar->setRange(0, 1000);
        mVideoDownloadProgressBar->setValue(int(mDownloads->FirstRoundEnded() * 1000 / total));
    } else {
        mVideoDownloadProgressBar->setRange(0, mDownloads->StartedCount());
        mVideoDownloadProgressBar->setValue(mDownloads->EndedCount());
    }
}

void BackdropWindow::OnDownloadsFailed(const QString& reason, const QString& slug) {
    // Playback goes on without the video; it is tried again in the background. Nobody may be
    // watching: the log and the notice at the end say what happened, never an alert.
    ShowDownloadProgress();
    mProblems.Note(slug, TitleOf(slug) + QStringLiteral(" could not be downloaded: ") + reason,
                   true);
}

void BackdropWindow::OnDownloadsFinished(const QString& slug) {
    ShowDownloadProgress();
    mProblems.Forget(slug);
    mSequencer.VideoArrived(slug);
}

QString BackdropWindow::TitleOf(const QString& source) const {
    QString title;
    if (PlaylistModel* list = mPlaylist)
        for (int row = 0; row < list->RowCount() && title.isEmpty(); ++row)
            if (list->Cell(row, Segment::Source) == source)
                title = list->Cell(row, Segment::Title);
    return QStringLiteral("\u201c") + (title.isEmpty() ? source : title) + QStringLiteral("\u201d");
}

void BackdropWindow::StopDownloads() {
    if (mDownloads)
        mDownloads->StopAll();
}

int BackdropWindow::Prepare(int row, const Segment& segment) {
    Q_UNUSED(row);
    auto* player = qobject_cast<MovieContainer*>(
        PlayerFactory::Create(mContext, segment, PlayerFactory::Use::Playback));
    if (!player)
        return 0;
    mPrepared = player;
    // Out of sight: its frames reach the stage only once it is put on it.
    player->setParent(this);
    const QSize screen = PlaybackScreen()->geometry().size();
    player->setGeometry(QRect(QPoint(-screen.width(), -screen.height()), screen));
    // Queued, so the sequencer may drop a prepared player, never from inside its own signal; the
    // report carries the serial, so one left queued for a player dropped since is told apart
    // from the next player's, whatever address that one gets.
    const int serial = player->Serial();
    // With its movie's length, so the one after it is prepared only shortly before it ends.
    connect(
        player, &MovieContainer::Prepared, this,
        [this, serial, ready = QPointer<MovieContainer>(player)] {
            // A player dropped since sends a stale report, which its serial tells apart.
            const qint64 length = ready ? ready->MediaPlayer()->duration() : -1;
            mSequencer.Prepared(serial, length > 0 ? length : -1);
        },
        Qt::QueuedConnection);
    connect(
        player, &MovieContainer::PrepareFailed, this,
        [this, serial] { mSequencer.PrepareFailed(serial); }, Qt::QueuedConnection);
    if (auto* zuno = qobject_cast<ServiceVideoContainer*>(player))
        connect(zuno, &ServiceVideoContainer::QRWindowDue, this, &BackdropWindow::ShowQRWindow);
    player->Prepare(EnsureStage());
    return serial;
}

void BackdropWindow::Drop(int serial) {
    MovieContainer* player = mPrepared;
    if (!player || player->Serial() != serial)
        return;
    mPrepared = nullptr;
    player->close();
    delete player;
}

void BackdropWindow::ShowPrepared(int serial, int row) {
    MovieContainer* player = mPrepared;
    mPrepared = nullptr;
    if (!player || player->Serial() != serial)
        return;
    // The player before has normally closed itself already (hand-back or skip).
    mPlayers.CloseAll();
    mPlayers.Set(qobject_cast<FileContainer*>(player) ? Player::File : Player::ZUNO, player);
    connect(player, &PlayerContainer::HandedBack, this, &BackdropWindow::PlayerHandedBack);
    // The QR code goes with its segment's last frame, the next one comes with its first.
    CloseQRWindow();
    player->GoOnStage();
    emit SegmentStarted(row, player);
}

void BackdropWindow::StartPlain(int row, const Segment& segment) {
    CloseQRWindow();
    mPlayers.CloseAll();
    const Player which = SegmentSequence::PlayerFor(segment.KindType());
    // A YouTube page covers the picture once it has loaded; until then, and when it cannot load,
    // the picture before stays, as for a movie that fails.
    if (mStage && which != Player::YouTube)
        mStage->Clear();
    PlayerContainer* player =
        PlayerFactory::Create(mContext, segment, PlayerFactory::Use::Playback);
    if (player) {
        mPlayers.Set(which, player);
        connect(player, &PlayerContainer::HandedBack, this, &BackdropWindow::PlayerHandedBack);
        if (auto* youTube = qobject_cast<YouTubeContainer*>(player)) {
            const QString source = segment.SourceText();
            const QString title = segment.TitleText();
            connect(youTube, &YouTubeContainer::PageFailed, this,
                    [this, source, title](const QString& reason) {
                        mProblems.Note(source,
                                       QStringLiteral("\u201c") +
                                           (title.isEmpty() ? source : title) +
                                           QStringLiteral("\u201d could not be played: ") + reason,
                                       false);
                    });
        }
        player->EmbedOutOfView(this);
        player->Start();
    }
    // Without a player the screen stays black until the right arrow or Escape.
    emit SegmentStarted(row, player);
}

void BackdropWindow::ShowBlack(int row) {
    CloseQRWindow();
    mPlayers.CloseAll();
    if (mStage)
        mStage->Clear();
    emit SegmentStarted(row, nullptr);
}

void BackdropWindow::PassOver(int row, const Segment& segment, bool missing) {
    // A service video that is not in yet: its download's line says why (and goes when it
    // arrives).
    if (!missing) {
        const QString& source = segment.SourceText();
        const QString& title = segment.TitleText();
        mProblems.Note(source,
                       QStringLiteral("\u201c") + (title.isEmpty() ? source : title) +
                           QStringLiteral("\u201d could not be played"),
                       false);
    }
    emit SegmentSkipped(row);
}

void BackdropWindow::CloseCurrent() {
    if (ServiceVideoPlayer()) {
        mPlayers.Close(Player::ZUNO);
        CloseQRWindow();
    }
    mPlayers.Close(Player::File);
    mPlayers.Close(Player::YouTube);
}

void BackdropWindow::ArmStep() {
    mNextSegmentTimer->start();
}

void BackdropWindow::PrepareSoon() {
    // A little after the switch, so the new segment's first frames come first; and only once the
    // player before is gone: never more than two alive.
    QTimer::singleShot(PrepareDelayMs, this, [this] {
        if (mClosed)
            return;
        for (PlayerContainer* player : findChildren<PlayerContainer*>(Qt::FindDirectChildrenOnly))
            if (player->IsClosed()) {
                connect(player, &QObject::destroyed, this, [this] { PrepareSoon(); });
                return;
            }
        mSequencer.PrepareNext();
    });
}

void BackdropWindow::WakeAfter(qint64 ms) {
    mWakeTimer->start(int(std::min<qint64>(ms, 24 * 3600 * 1000)));
}

bool BackdropWindow::VideoIn(const Segment& segment) const {
    const QString file =
        ContentCache::FilePath(ServiceVideoContainer::ContentFolder(), segment.SourceText());
    return !file.isEmpty() && QFileInfo::exists(file);
}

bool BackdropWindow::VideoFresh(const Segment& segment) const {
    return ContentCache::IsFresh(
        ContentCache::FilePath(ServiceVideoContainer::ContentFolder(), segment.SourceText()),
        mContext.clock.WallNow());
}

bool BackdropWindow::ContentComing() const {
    return mVideoDownloadProgressTimer->isActive() ||
           (mDownloads && mDownloads->IsAskingForToken());
}

VideoStage* BackdropWindow::EnsureStage() {
    if (!mStage) {
        mStage = new VideoStage(this, VideoOutput::Chosen());
        mStage->setGeometry(rect());
        // Under the players that draw themselves (YouTube) and the download display.
        mStage->lower();
        mStage->show();
    }
    return mStage;
}

void BackdropWindow::PlayerHandedBack(PlayerContainer* player) {
    mPlayers.Forget(player);
    if (!mClosed)
        mSequencer.HandedBack();
}

void BackdropWindow::OnKeysPressed(int code) {
    if (mClosed)
        return;
    if (code == KeyboardState::Escape) {
        CloseQRWindow();
        mVideoDownloadProgressTimer->stop();
        close();
        return;
    }
    // Left arrow and every other key: nothing.
    if (code == KeyboardState::RightArrow)
        mSequencer.RightArrowDown();
}

void BackdropWindow::OnKeysReleased(int code) {
    if (code == KeyboardState::RightArrow)
        mSequencer.RightArrowUp();
}

void BackdropWindow::keyPressEvent(QKeyEvent* event) {
    // The keys that count are followed by the window's filter; typing has no other effect here.
    event->accept();
}

void BackdropWindow::closeEvent(QCloseEvent* event) {
    if (!mClosed) {
        mClosed = true;
        OnClose();
    }
    event->accept();
}

void BackdropWindow::OnClose() {
    mScreenAwake->Release();
    mNextSegmentTimer->stop();
    mVideoDownloadProgressTimer->stop();
    CloseQRWindow();
    StopDownloads();
    mWakeTimer->stop();
    mSequencer.Close();
    mPlayers.CloseAll();

    setWindowState(windowState() & ~Qt::WindowFullScreen);
    setCursor(Qt::ArrowCursor);
    if (mCursorHidden) {
        QGuiApplication::restoreOverrideCursor();
        mCursorHidden = false;
    }
    emit PlaybackEnded(Problems());
}

void BackdropWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Anchored to the left, right and bottom edges.
    mVideoDownloadProgressBar->setGeometry(0, height() - 20, width(), 20);
    mDownloadingLabel->setGeometry(0, height() - 58, width(), 20);
    mEmptyPlaylistLabel->setGeometry(0, height() / 2 - 20, width(), 40);
    if (mStage)
        mStage->setGeometry(rect());
}
