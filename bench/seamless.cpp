// What a viewer sees when one segment follows another: plays a looping playlist of short
// frame-counter clips (each a solid colour with its frame number in grey, Clips::Counter) in the
// playback window on each video path, and in the same run the same files as a playlist in
// `mpv --vo=x11`, while this process reads the middle row of the X screen as fast as it can. For
// every change of clip it finds the black shown, the time from the old clip's last frame to the
// new clip's first, the frames lost at the change, and whether the new clip began at its first
// frame; it prints medians and the worst, the time from start to the first picture, the
// player's CPU over the changes (and per change) and its peak resident memory, split into
// anonymous and file-backed pages, with each player's peak as a multiple of mpv's in the same run.
//
// usage: bench_seamless [--changes N=24] [--size WxH[,WxH...]=1920x1080,1280x720]
//                       [--only gl,raster,mpv]
//   needs an X display of 1920x1080 in DISPLAY (e.g. Xvfb :5 -screen 0 1920x1080x24), ffmpeg and
//   mpv (scripts/install-deps.sh --tests). REELMONT_BENCH_EACH=1 also prints each change as it
//   is seen, with the time on the system's monotonic clock.
#include "ProcessFigures.h"
#include "account/UserAuthenticator.h"
#include "base/HeapSettings.h"
#include "base/ServiceContext.h"
#include "playback/BackdropWindow.h"
#include "playback/MovieContainer.h"
#include "playback/PlaybackTiming.h"
#include "playback/VideoOutput.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/CounterScreen.h"

#include <QApplication>
#include <QAudioOutput>
#include <QChildEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using ProcessFigures::CpuSeconds;
using ProcessFigures::LoadAverage;
using ProcessFigures::PeakMemory;

constexpr int kClipFrames = 30; // 1 s at 30 frames a second
constexpr double kFrameMs = 1000.0 / 30;
// Each clip's segment ends with the clip: a clip shorter than the give-up time would keep the
// screen until then. Not much shorter either: the same time is how long a movie may show no
// progress before it counts as stalled and is ended, and at 100 ms one late position report ended
// a clip after a few frames, before the next one was prepared.
constexpr int kGiveUpMs = 500;

// Writes how long each player the playback window prepares takes from being made to its first
// frame in hand, one line of milliseconds each, to the file REELMONT_BENCH_PREPARE_LOG names.
class PrepareTimes : public QObject {
public:
    explicit PrepareTimes(QObject* window)
        : QObject(window), mLog(qEnvironmentVariable("REELMONT_BENCH_PREPARE_LOG")) {
        if (!mLog.fileName().isEmpty() && mLog.open(QIODevice::WriteOnly | QIODevice::Append))
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            if (auto* player =
                    qobject_cast<MovieContainer*>(static_cast<QChildEvent*>(event)->child())) {
                QElapsedTimer made;
                made.start();
                connect(player, &MovieContainer::Prepared, this, [this, made] {
                    mLog.write(QByteArray::number(made.nsecsElapsed() / 1e6, 'f', 1) + '\n');
                    mLog.flush();
                });
            }
        return QObject::eventFilter(watched, event);
    }

private:
    QFile mLog;
};

// Plays `clips` in a loop in the playback window, as the program would, until killed.
int PlayInReelmont(int argc, char* argv[], const QStringList& clips) {
    HeapSettings::Apply();         // as the program does
    VideoOutput::PrepareProcess(); // as the program does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Prefs prefs(QStringLiteral("ReelmontBench")); // in memory only: nothing here signs in
    ServiceContext context{{}, prefs};
    context.settings.serviceHost = QStringLiteral("127.0.0.1:9");
    const UserAuthenticator signIn(context); // never signs in: not offline
    PlaybackTiming::SetGiveUpMs(kGiveUpMs);
    QStringList rows;
    for (const QString& clip : clips)
        rows << QStringLiteral("0\t") + QUrl::fromLocalFile(clip).toString() +
                    QStringLiteral("\t\tclip\t100\t0\t0\t0\t0\t\t\t");
    PlaylistModel playlist;
    playlist.LoadPlaylistText(rows.join(u'\n'));
    auto* window = new BackdropWindow(context, signIn);
    new PrepareTimes(window);
    window->Play(&playlist);
    return app.exec();
}

// The step as it was before segments were prepared ahead, rebuilt here so the same run shows
// what changed: one player per segment, each with its own view; a 100 ms status tick notices the
// end, the player stops (its view clears on the empty frame that stop() sends) and closes, and
// 30 ms later the step makes the next player, embedded out of view; its first status tick opens
// the movie (setSource + play), and 500 ms after that it is moved into view.
class OldPlayer : public QWidget {
public:
    OldPlayer(QWidget* window, const QString& clip, VideoOutput::Path path,
              std::function<void()> handBack)
        : QWidget(window), mClip(clip), mHandBack(std::move(handBack)),
          mPlayer(new QMediaPlayer(this)), mAudio(new QAudioOutput(this)) {
        setAttribute(Qt::WA_DeleteOnClose);
        mPlayer->setAudioOutput(mAudio);
        mView = VideoOutput::Attach(mPlayer, this, path);
        if (auto* frames = qobject_cast<FrameView*>(mView))
            connect(frames->videoSink(), &QVideoSink::videoFrameChanged, frames,
                    [frames](const QVideoFrame& frame) {
                        if (!frame.isValid())
                            frames->Clear();
                    });
        connect(mPlayer, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) {
                    if (state == QMediaPlayer::PlayingState)
                        mStatus = 2;
                    else if (state == QMediaPlayer::StoppedState && mStatus == 2)
                        mStatus = 3;
                });
        mStatusTimer.setInterval(100);
        connect(&mStatusTimer, &QTimer::timeout, this, &OldPlayer::Tick);
        mRepositionTimer.setSingleShot(true);
        mRepositionTimer.setInterval(500);
        connect(&mRepositionTimer, &QTimer::timeout, this,
                [this] { setGeometry(parentWidget()->rect()); });
        mOpened.start();
    }

    void Start() { mStatusTimer.start(); }

protected:
    void resizeEvent(QResizeEvent*) override { mView->setGeometry(rect()); }

private:
    void Tick() {
        if (mStatus == 0) {
            mStatus = 1;
            mPlayer->setSource(QUrl::fromLocalFile(mClip));
            mAudio->setVolume(1.0f);
            mPlayer->play();
            mRepositionTimer.start();
            return;
        }
        // A movie that ended hands back at the give-up time (shortened as for the other rows); one
        // that has not started yet keeps the product's limit.
        const int limit = mStatus == 3 ? PlaybackTiming::GiveUpMs() : 10000;
        if (mStatus != 2 && mOpened.elapsed() > limit) {
            mStatusTimer.stop();
            mRepositionTimer.stop();
            mPlayer->stop();
            close();
            mHandBack();
        }
    }

    QString mClip;
    std::function<void()> mHandBack;
    QMediaPlayer* mPlayer;
    QAudioOutput* mAudio;
    QWidget* mView = nullptr;
    QTimer mStatusTimer;
    QTimer mRepositionTimer;
    QElapsedTimer mOpened;
    int mStatus = 0;
};

// Plays `clips` in a loop with the old step, on the path REELMONT_VIDEO_OUTPUT names.
int PlayWithOldStep(int argc, char* argv[], const QStringList& clips) {
    HeapSettings::Apply();
    VideoOutput::PrepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PlaybackTiming::SetGiveUpMs(kGiveUpMs);
    const VideoOutput::Path path = VideoOutput::Chosen();
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    // Without a window manager full screen keeps the old size: sized to the screen first.
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.showFullScreen();
    QTimer nextSegment;
    nextSegment.setSingleShot(true);
    nextSegment.setInterval(30);
    int current = -1;
    QObject::connect(&nextSegment, &QTimer::timeout, &window, [&] {
        current = (current + 1) % int(clips.size());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        auto* player = new OldPlayer(&window, clips[current], path, [&] { nextSegment.start(); });
        player->setGeometry(-screen.width(), -screen.height(), screen.width(), screen.height());
        player->show();
        player->Start();
    });
    nextSegment.start();
    return app.exec();
}

struct Change {
    double blackMs = 0;
    double gapMs = 0; // first sight of the old clip's last frame to first sight of the new clip
    int lost = 0;     // frames never seen: at the old clip's end and the new clip's start
    bool firstShown = false;
};

struct Run {
    QList<Change> changes;
    double startMs = -1; // process start to the first picture
    double cpu = -1;     // CPU-seconds over the changes
    double windowS = 0;
    PeakMemory memory;
    QList<double> prepareMs; // made to first frame in hand, each prepared player
    int samples = 0;
    QString note;
};

Run Measure(const QString& program, const QStringList& arguments, const QStringList& env,
            int wanted) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("REELMONT_VIDEO_OUTPUT"));
    for (const QString& pair : env)
        environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    QTemporaryFile prepareLog;
    if (prepareLog.open())
        environment.insert(QStringLiteral("REELMONT_BENCH_PREPARE_LOG"), prepareLog.fileName());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(10000)) {
        run.note = QStringLiteral("did not start");
        return run;
    }
    const qint64 pid = process.processId();
    // Each change as it is seen, with the system's monotonic clock, to set beside what the player
    // logs.
    const bool each = qEnvironmentVariableIsSet("REELMONT_BENCH_EACH");

    struct Shown {
        int colour = -1;
        int first = -1, last = -1; // frame numbers
        double firstAt = 0, lastFrameAt = 0;
    };
    Shown current;
    double blackSince = -1;
    double black = 0;
    double cpuStart = -1;
    double windowStart = 0;
    QElapsedTimer rssClock;
    rssClock.start();
    while (int(run.changes.size()) < wanted && clock.elapsed() < 60000 + wanted * 3000) {
        const CounterScreen::Seen seen = CounterScreen::ReadScreen();
        const double now = clock.nsecsElapsed() / 1e6;
        ++run.samples;
        if (rssClock.elapsed() > 100) {
            run.memory.Sample(pid);
            rssClock.restart();
        }
        if (seen.colour == -2) {
            continue; // a blend or a tear: neither black nor a clip
        }
        if (seen.colour == -1) {
            if (current.colour >= 0 && blackSince < 0)
                blackSince = now;
            continue;
        }
        if (blackSince >= 0) {
            black += now - blackSince;
            blackSince = -1;
        }
        if (current.colour < 0) {
            run.startMs = now;
            cpuStart = CpuSeconds(pid);
            windowStart = now;
        } else if (seen.colour == current.colour) {
            if (seen.frame > current.last) {
                current.last = seen.frame;
                current.lastFrameAt = now;
            }
            continue;
        } else if (current.first >= 0) {
            Change change;
            change.blackMs = black;
            change.gapMs = now - current.lastFrameAt;
            change.lost = std::max(0, kClipFrames - 1 - current.last) + std::max(0, seen.frame);
            change.firstShown = seen.frame == 0;
            run.changes << change;
            if (each)
                std::fprintf(stderr,
                             "change %lld at %lld ms (monotonic): last->first %.0f ms, black %.0f "
                             "ms, lost %d, first frame %s\n",
                             qint64(run.changes.size()),
                             clock.msecsSinceReference() + clock.elapsed(), change.gapMs,
                             change.blackMs, change.lost, change.firstShown ? "shown" : "missed");
        }
        black = 0;
        current = Shown{seen.colour, seen.frame, seen.frame, now, now};
        QThread::usleep(200);
    }
    const double cpuEnd = CpuSeconds(pid);
    run.windowS = (clock.nsecsElapsed() / 1e6 - windowStart) / 1000;
    if (cpuStart >= 0 && cpuEnd >= 0)
        run.cpu = cpuEnd - cpuStart;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    for (const QByteArray& line : prepareLog.readAll().split('\n'))
        if (!line.isEmpty())
            run.prepareMs << line.toDouble();
    if (run.changes.size() < wanted)
        run.note = QStringLiteral("only %1 changes seen").arg(run.changes.size());
    return run;
}

double Percentile(QList<double> values, double p) {
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype index =
        std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && QByteArray(argv[1]) == "--play") {
        QStringList clips;
        for (int i = 2; i < argc; ++i)
            clips << QString::fromLocal8Bit(argv[i]);
        return PlayInReelmont(argc, argv, clips);
    }
    if (argc >= 3 && QByteArray(argv[1]) == "--play-old-step") {
        QStringList clips;
        for (int i = 2; i < argc; ++i)
            clips << QString::fromLocal8Bit(argv[i]);
        return PlayWithOldStep(argc, argv, clips);
    }
    QGuiApplication app(argc, argv); // reads the X screen
    int wanted = 24;
    QList<QSize> sizes{QSize(1920, 1080), QSize(1280, 720)};
    QStringList only;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--changes")) {
            wanted = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--size")) {
            sizes.clear();
            for (const QString& size : args[i + 1].split(','))
                sizes << QSize(size.section('x', 0, 0).toInt(), size.section('x', 1, 1).toInt());
        } else if (args[i] == QLatin1String("--only")) {
            only = args[i + 1].split(',');
        }
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display of 1920x1080 in DISPLAY (e.g. Xvfb)\n");
        return 2;
    }
    for (const QSize& size : sizes) {
        QStringList clips;
        for (int colour = 0; colour < 4; ++colour) {
            const QString clip = Clips::Counter(1, colour, size.width(), size.height());
            if (clip.isEmpty())
                return 1;
            clips << clip;
        }
        const QString self = QCoreApplication::applicationFilePath();
        struct Candidate {
            QString name;
            QString program;
            QStringList arguments;
            QStringList env;
        };
        const QList<Candidate> candidates = {
            {"gl", self, QStringList{"--play"} + clips, {"REELMONT_VIDEO_OUTPUT=gl"}},
            {"raster", self, QStringList{"--play"} + clips, {"REELMONT_VIDEO_OUTPUT=raster"}},
            {"gl-old", self, QStringList{"--play-old-step"} + clips, {"REELMONT_VIDEO_OUTPUT=gl"}},
            {"raster-old",
             self,
             QStringList{"--play-old-step"} + clips,
             {"REELMONT_VIDEO_OUTPUT=raster"}},
            {"mpv",
             "mpv",
             QStringList{"--no-config", "--really-quiet", "--vo=x11", "--ao=null", "--fs",
                         "--geometry=1920x1080+0+0", "--loop-playlist=inf"} +
                 clips,
             {}}};

        std::printf("%d changes between 1 s clips of %dx%d at 30 frames/s, screen read every "
                    "~1 ms; load average before: %s\n",
                    wanted, size.width(), size.height(), qPrintable(LoadAverage()));
        std::printf("%-10s %7s %11s %11s %17s %11s %7s %8s %7s %6s %6s %20s %5s %14s\n", "player",
                    "changes", "black ms", "black>0", "last->first ms", "lost fr", "first",
                    "start ms", "CPU-s", "%core", "ms/chg", "peak RSS MB", "xmpv", "prepare ms");
        std::printf("%-10s %7s %11s %11s %17s %11s %7s %8s %7s %6s %6s %20s %5s %14s\n", "", "",
                    "med/worst", "", "med/p95/worst", "med/worst", "shown", "", "", "", "CPU",
                    "all   anon   file", "", "med/p95/worst");
        std::fflush(stdout);
        QList<QPair<QString, Run>> runs;
        for (const Candidate& candidate : candidates) {
            if (!only.isEmpty() && !only.contains(candidate.name))
                continue;
            runs << qMakePair(candidate.name, Measure(candidate.program, candidate.arguments,
                                                      candidate.env, wanted));
        }
        // Printed once mpv, the last, has run: each peak beside its own.
        long mpvKb = -1;
        for (const auto& [name, run] : runs)
            if (name == QLatin1String("mpv"))
                mpvKb = run.memory.peak.rssKb;
        for (const auto& [name, run] : runs) {
            QList<double> black, gap, lost;
            int blackChanges = 0, first = 0;
            for (const Change& change : run.changes) {
                black << change.blackMs;
                gap << change.gapMs;
                lost << change.lost;
                blackChanges += change.blackMs > 0;
                first += change.firstShown;
            }
            const qsizetype changes = run.changes.size();
            std::printf(
                "%-10s %7lld %5.0f/%-5.0f %11d %5.0f/%4.0f/%-5.0f %5.0f/%-5.0f %3d/%-3lld %8.0f "
                "%7.2f %5.0f%% %6.0f %20s %5.2f %14s  %s\n",
                qPrintable(name), qint64(changes), Percentile(black, 0.5), Percentile(black, 1),
                blackChanges, Percentile(gap, 0.5), Percentile(gap, 0.95), Percentile(gap, 1),
                Percentile(lost, 0.5), Percentile(lost, 1), first, qint64(changes), run.startMs,
                run.cpu, run.windowS > 0 ? 100 * run.cpu / run.windowS : 0.0,
                changes > 0 && run.cpu >= 0 ? 1000 * run.cpu / double(changes) : -1.0,
                qPrintable(run.memory.Text()),
                mpvKb > 0 && run.memory.peak.rssKb > 0
                    ? double(run.memory.peak.rssKb) / double(mpvKb)
                    : -1.0,
                run.prepareMs.isEmpty()
                    ? "-"
                    : qPrintable(QStringLiteral("%1/%2/%3")
                                     .arg(Percentile(run.prepareMs, 0.5), 0, 'f', 0)
                                     .arg(Percentile(run.prepareMs, 0.95), 0, 'f', 0)
                                     .arg(Percentile(run.prepareMs, 1), 0, 'f', 0)),
                qPrintable(run.note));
        }
        std::printf("one frame interval: %.1f ms; load average after: %s\n\n", kFrameMs,
                    qPrintable(LoadAverage()));
        std::fflush(stdout);
    }
    return 0;
}
