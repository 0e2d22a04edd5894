#include "playback/PlayerContainer.h"

#include "base/SystemLog.h"
#include "playback/PlaybackError.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

static int gLivePlayers = 0;
static int gSerial = 0;

PlayerContainer::PlayerContainer(QWidget* parent)
    : QWidget(parent), mClock(&Clock::System()), mRepositionTimer(new QTimer(this)),
      mStatusCheckTimer(new QTimer(this)) {
    ++gLivePlayers;
    mSerial = ++gSerial;
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    mRepositionTimer->setObjectName(QStringLiteral("RepositionTimer"));
    mRepositionTimer->setInterval(500);
    mRepositionTimer->setSingleShot(true);
    // Coarse timers may fire up to 5 % early; the periods here add up to when a segment that
    // does not start is given up, which must not come before its time.
    mRepositionTimer->setTimerType(Qt::PreciseTimer);
    mStatusCheckTimer->setObjectName(QStringLiteral("StatusCheckTimer"));
    mStatusCheckTimer->setInterval(100);
    mStatusCheckTimer->setTimerType(Qt::PreciseTimer);
    connect(mRepositionTimer, &QTimer::timeout, this, [this] { OnRepositionTimer(); });
    connect(mStatusCheckTimer, &QTimer::timeout, this, [this] { OnStatusCheckTimer(); });
}

PlayerContainer::~PlayerContainer() {
    --gLivePlayers;
}

int PlayerContainer::LiveCount() {
    return gLivePlayers;
}

void PlayerContainer::Embed(QWidget* owner, const QRect& rect) {
    setParent(owner);
    setGeometry(rect);
    show();
    OnOpen();
}

QScreen* PlayerContainer::PlaybackScreen() const {
    // The playback window fills the screen it is on.
    if (QScreen* s = screen())
        return s;
    return QGuiApplication::primaryScreen();
}

void PlayerContainer::EmbedOutOfView(QWidget* window) {
    const QSize screen =
        (window->screen() ? window->screen() : QGuiApplication::primaryScreen())->geometry().size();
    Embed(window, QRect(QPoint(-screen.width(), -screen.height()), screen));
}

void PlayerContainer::OnStatusCheckTimer() {
    // What the libraries under a tick may throw stops here, logged like a failed tick.
    try {
        if (const Outcome<void> tick = Tick(); !tick)
            SystemLog::error(tick.Error());
    } catch (const std::exception& error) {
        SystemLog::error(PlaybackError::LogLine(QString::fromLocal8Bit(error.what()), 0));
    }
}

void PlayerContainer::Start() {
    mStatusCheckTimer->start();
}

void PlayerContainer::OnOpen() {
    mStartMs = mClock->MonotonicMs();
}

QRect PlayerContainer::IntoViewRect() const {
    // The playback window covers its screen, so the screen's corner is the window's, even where
    // that screen does not start at the desktop's origin.
    return QRect(QPoint(0, 0), PlaybackScreen()->size());
}

void PlayerContainer::OnRepositionTimer() {
    if (!mIsPreview)
        setGeometry(IntoViewRect());
}

void PlayerContainer::Finish() {
    if (mFinished || mClosed)
        return;
    mFinished = true;
    mStatusCheckTimer->stop();
    // Nothing is stopped: the movie player keeps its last frame on the view.
    if (mIsPreview && mStaysAtEnd)
        return;
    close();
    emit HandedBack(this);
}

void PlayerContainer::closeEvent(QCloseEvent* event) {
    if (!mClosed) {
        mClosed = true;
        mRepositionTimer->stop();
        mStatusCheckTimer->stop();
        Shutdown();
    }
    event->accept();
}
