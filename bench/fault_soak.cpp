// A month of a waiting-room screen in about an hour. Plays a mixed playlist (local movies,
// education and marketing videos from the service stand-in, two of them with a QR code, and a
// YouTube row) through thousands of segment changes, in rounds: each round is one playback
// window, opened, played for a number of changes and closed, as a practice would leave it. Each
// round injects one fault, lifts it part way through, and checks that every row plays again
// afterwards. The faults, in the order the rounds take them:
//   none        nothing
//   dropped     every video download is dropped by the stand-in
//   trickled    every video download trickles (a byte every 100 ms: only the rate floor ends it)
//   service     the stand-in is stopped, then started again on the same port
//   disk        the content folder's file system is filled to below the download reserve
//   clock       the context's wall clock is stepped back 1 h, forward 2 h, back 30 days and
//               forward again; after the round it jumps 31 days ahead, so the next window finds
//               every cached video too old and fetches it again
//   stalls      the window thread stands still for 2.5 s every 15 changes
// In the rounds that touch downloads the cached videos are removed first, so they are fetched
// again under the fault. Side by side, at the start and every few hundred changes: resident
// memory (anonymous, file-backed, shared), file descriptors, threads, live players, QR windows,
// web engine processes and their memory, the longest picture hold at a change of movie, black
// screens, segments passed over, and the content folder's size. At the end: what each round
// saw, and whether anything was lost (rows, videos, partial files left, players alive).
//
// The content folder lives on a file system of the bench's own (an ext4 image of 1.25 GiB,
// loop-mounted in a mount namespace of the bench's own: needs root). Where it cannot be mounted,
// the disk round hands the downloads a free-space reserve above the free space of the disk instead,
// and says so.
//
// usage: tests/support/run-test.sh media build/bin/bench_fault_soak [changes=2000]
//        [changes per round=150] [print every=200] [faults, comma-separated=all, in the order
//        above]
// A short run (each fault once, about eight minutes): bench_fault_soak 280 40 70.
// REELMONT_BENCH_EACH=1 also prints every change as it happens.
#include "ProcessFigures.h"
#include "account/UserAuthenticator.h"
#include "base/HeapSettings.h"
#include "base/Prefs.h"
#include "playback/BackdropWindow.h"
#include "playback/ContentDownloads.h"
#include "playback/FloatingQRWindow.h"
#include "playback/MovieContainer.h"
#include "playback/PlaybackTiming.h"
#include "playback/PlayerContainer.h"
#include "playback/ServiceVideoContainer.h"
#include "playback/VideoOutput.h"
#include "playback/VideoStage.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/WebEngineProcesses.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <thread>

namespace {

constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;

// The system's clocks, with the wall reading moved by the bench as the time service would.
class SteppedClock final : public Clock {
public:
    qint64 MonotonicMs() const override { return Clock::System().MonotonicMs(); }
    QDateTime WallNow() const override { return Clock::System().WallNow().addMSecs(mOffsetMs); }
    void Step(qint64 ms) { mOffsetMs += ms; }
    qint64 OffsetMs() const { return mOffsetMs; }

private:
    qint64 mOffsetMs = 0;
};

qint64 folderBytes(const QString& folder, int* partials = nullptr) {
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        bytes += file.size();
        if (partials && file.fileName().endsWith(QLatin1String(".part")))
            ++*partials;
    }
    return bytes;
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// What happened between two printed lines.
struct Interval {
    QList<qint64> holdsMs; // last picture of one movie to the first of the next
    int black = 0;         // steps that showed black (nothing playable)
    int passedOver = 0;    // rows found unplayable while preparing
    void clear() { *this = Interval(); }
};

struct Round {
    QString fault;
    int changes = 0;
    int passedOver = 0;
    int black = 0;
    QMap<QString, int> downloadFailures; // by the start of the reason
    QSet<int> rowsAfterLift;             // rows that started after the fault was lifted
    int youTubeAfterLift = 0;            // YouTube segments that reached "PLAYING" after it
    int fetched = 0;                     // videos that arrived (first try or retry)
    bool lifted = false;
    double seconds = 0;
};

QString failureKind(const QString& reason) {
    for (const char* known : {"arrived too slowly", "not enough free disk space",
                              "Connection refused", "closed", "timed out", "token"})
        if (reason.contains(QLatin1String(known), Qt::CaseInsensitive))
            return QLatin1String(known);
    return reason.left(40);
}

} // namespace

int main(int argc, char* argv[]) {
    HeapSettings::Apply(); // as the program does
    QTemporaryDir home;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QStringLiteral("/") + QLatin1String(var)).toUtf8());
    qputenv("HOME", home.path().toUtf8());
    // The stand-in serves short clips, made here, so changes come fast.
    const QString clipCache = home.path() + QStringLiteral("/clips");
    qputenv("REELMONT_DEMO_CLIP_CACHE", clipCache.toUtf8());
    // A failed download is tried again after 2 s, doubling up to 40 s (30 s and 10 min in the
    // program): a round is minutes, not hours.
    qputenv("REELMONT_DOWNLOAD_RETRY_MS", "2000");
    VideoOutput::PrepareProcess(); // as the program does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int totalChanges = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const int perRound = argc > 2 ? QByteArray(argv[2]).toInt() : 150;
    const int every = argc > 3 ? QByteArray(argv[3]).toInt() : 200;
    // REELMONT_BENCH_EACH=1: every change and every row passed over, as it happens.
    const bool each = qEnvironmentVariableIntValue("REELMONT_BENCH_EACH") == 1;
    // Whole lines as they come, also into a file, and up to the last one if it crashes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList onlyFaults =
        argc > 4 ? QString::fromLocal8Bit(argv[4]).split(u',', Qt::SkipEmptyParts) : QStringList();

    // The content folder's own file system, mounted before anything makes the folder.
    const QString cacheRoot = home.path() + QStringLiteral("/XDG_CACHE_HOME/Reelmont");
    const QString image = home.path() + QStringLiteral("/content-disk.img");
    QDir().mkpath(cacheRoot);
    bool ownDisk = false;
    // In a mount namespace of the bench's own, so the file system goes with the process however
    // it ends.
    if (unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
        QFile file(image);
        if (file.open(QIODevice::WriteOnly) && file.resize(qint64(1280) << 20)) {
            file.close();
            ownDisk = run(QStringLiteral("mkfs.ext4"),
                          {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-m"),
                           QStringLiteral("0"), image}) &&
                      run(QStringLiteral("mount"),
                          {QStringLiteral("-o"), QStringLiteral("loop"), image, cacheRoot});
        }
    }
    const auto unmount = [&] {
        if (ownDisk)
            run(QStringLiteral("umount"), {cacheRoot});
        ownDisk = false;
    };
    const QString filler = cacheRoot + QStringLiteral("/filler");
    std::printf("content folder: %s\n",
                ownDisk ? "on an ext4 image of 1.25 GiB of its own (loop mount)"
                        : "on the machine's disk (no mount here): the disk round hands in a "
                          "free-space reserve above the free space");

    // Clips: local movies, and the service's and YouTube's files as the stand-in will serve
    // them (its cache holds one file per slug and tier).
    constexpr double kClipSeconds = 0.8;
    const QStringList slugs = {QStringLiteral("brushing-flossing-basics"),
                               QStringLiteral("whitening-special"),
                               QStringLiteral("guest-wifi-lounge")};
    const QString youTubeId = QStringLiteral("hT5mK2pQx9A");
    QDir().mkpath(clipCache);
    QStringList local;
    for (int i = 0; i < 5; ++i) {
        const QString clip = Clips::Make(kClipSeconds, i % 2 ? 1280 : 640, i % 2 ? 720 : 360,
                                         QStringLiteral("local-%1.mp4").arg(i));
        if (clip.isEmpty())
            return 1;
        local << clip;
    }
    QHash<QString, qint64> served; // slug -> the size the stand-in serves
    for (const QString& slug : slugs + QStringList{QStringLiteral("yt-") + youTubeId}) {
        const QString clip = Clips::Make(slug.startsWith(QLatin1String("yt-")) ? 1.0 : kClipSeconds,
                                         640, 360, slug + QStringLiteral(".mp4"));
        const QString cached =
            clipCache + QStringLiteral("/1080p-") + slug + QStringLiteral(".mp4");
        if (clip.isEmpty() || !QFile::copy(clip, cached))
            return 1;
        served.insert(slug, QFileInfo(cached).size());
    }

    DemoService service;
    if (!service.start(home.path())) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(service.errorString()));
        unmount();
        return 1;
    }
    const int port = service.port();
    TestPrefs::Fresh();
    const auto signIn = [&] {
        QString access, refresh;
        if (!service.signIn(&access, &refresh))
            return false;
        TestPrefs::Store().Set(PrefKey::AccessToken, access);
        return true;
    };
    if (!signIn()) {
        unmount();
        return 1;
    }
    SteppedClock clock;
    const ServiceContext context{service.context().settings, TestPrefs::Store(), clock,
                                 service.context().answers};
    const QString folder = ServiceVideoContainer::ContentFolder();

    // Rows: local, education, local, marketing with a link code, local, YouTube, local,
    // marketing with a Wi-Fi code, local.
    const auto movie = [&](int i) {
        return QStringLiteral("0\t") + QUrl::fromLocalFile(local[i]).toString() +
               QStringLiteral("\t\tlocal %1\t100").arg(i);
    };
    const QStringList rows = {
        movie(0),
        QStringLiteral("1\t%1\t\tBrushing\t100\t0").arg(slugs[0]),
        movie(1),
        QStringLiteral("3\t%1\t\tWhitening\t100\t1\t0.1\t0.1\t0.2\t#000000\t#FFFFFF\t"
                       "https://harbourview-dental.example/offer")
            .arg(slugs[1]),
        movie(2),
        QStringLiteral("2\t%1\t\tBrushing on YouTube\t100").arg(youTubeId),
        movie(3),
        QStringLiteral("3\t%1\t\tGuest Wi-Fi\t100\t2\t0.7\t0.1\t0.2\t0x0B3D91\t0xF5F5F5\t"
                       "WIFI:T:WPA;S:Lobby;P:smile123;;")
            .arg(slugs[2]),
        movie(4)};
    PlaylistModel playlist;
    playlist.LoadPlaylistText(rows.join(u'\n'));
    const QString playlistText = playlist.PlaylistText();
    // A movie shorter than the give-up time keeps the screen until then, and that time is also
    // the stall limit (well above a position report's interval): just under the clips' length.
    constexpr int kGiveUpMs = 600;
    constexpr int kYouTubeGiveUpMs = 5000;
    PlaybackTiming::SetGiveUpMs(kGiveUpMs);

    // The round after the clock's finds its videos 31 days old: it must not remove them first.
    const QStringList faults =
        !onlyFaults.isEmpty() ? onlyFaults
                              : QStringList{QStringLiteral("none"),     QStringLiteral("dropped"),
                                            QStringLiteral("trickled"), QStringLiteral("service"),
                                            QStringLiteral("disk"),     QStringLiteral("clock"),
                                            QStringLiteral("stalls")};
    QList<Round> rounds;
    Interval interval;
    int changes = 0;
    int stalls = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    QList<qint64> frameTimes; // the stage's last few presented frames, monotonic ms
    QPointer<VideoStage> stageSeen;
    QPointer<ContentDownloads> downloadsSeen;
    bool lastWasMovie = false;
    bool holdPending = false;
    qint64 switchMs = 0;
    const UserAuthenticator signInState(context); // never signs in: not offline

    std::printf("%7s %6s %9s %9s %8s %4s %4s %3s %3s %3s %9s %9s %9s %5s %5s %10s  %s\n", "changes",
                "s", "anon kB", "file kB", "shmem kB", "fds", "thr", "pl", "qr", "web", "web kB",
                "hold med", "hold max", "black", "over", "folder kB", "round");
    const auto printFigures = [&](const QString& round) {
        const QList<int> web = WebEngineProcesses::Alive();
        long webKb = 0;
        for (int pid : web)
            webKb += WebEngineProcesses::MemoryKb(pid, "VmRSS");
        int qr = 0;
        for (QWidget* w : QApplication::allWidgets())
            qr += qobject_cast<FloatingQRWindow*>(w) != nullptr;
        QList<qint64> holds = interval.holdsMs;
        std::sort(holds.begin(), holds.end());
        const qint64 median = holds.isEmpty() ? -1 : holds[holds.size() / 2];
        const qint64 worst = holds.isEmpty() ? -1 : holds.last();
        std::printf(
            "%7d %6.0f %9ld %9ld %8ld %4d %4ld %3d %3d %3d %9ld %9lld %9lld %5d %5d %10lld  "
            "%s\n",
            changes, elapsed.elapsed() / 1000.0, ProcessFigures::OwnStatus("RssAnon"),
            ProcessFigures::OwnStatus("RssFile"), ProcessFigures::OwnStatus("RssShmem"),
            int(QDir(QStringLiteral("/proc/self/fd"))
                    .entryList(QDir::NoDotAndDotDot | QDir::System)
                    .size()),
            ProcessFigures::OwnStatus("Threads"), PlayerContainer::LiveCount(), qr, int(web.size()),
            webKb, qlonglong(median), qlonglong(worst), interval.black, interval.passedOver,
            qlonglong(folderBytes(folder) / 1024), qPrintable(round));
        std::fflush(stdout);
        interval.clear();
    };
    printFigures(QStringLiteral("start, nothing open"));

    const auto removeVideos = [&] {
        for (const QString& slug : slugs)
            QFile::remove(folder + u'/' + slug + QStringLiteral(".mp4"));
    };
    const auto overrideAssets = [&](const QJsonObject& rule) {
        QJsonObject all = rule;
        all.insert(QStringLiteral("method"), QStringLiteral("GET"));
        all.insert(QStringLiteral("path"), QStringLiteral("/zunotv/*"));
        return service.setOverride(all);
    };
    // Ends a fault on the stand-in: its overrides go; a reset also forgets the tokens.
    const auto clearOverrides = [&] { return service.reset() && signIn(); };
    const auto fillDisk = [&](BackdropWindow* window) {
        const DownloadLimits normal;
        if (ownDisk) {
            const qint64 free = QStorageInfo(cacheRoot).bytesAvailable();
            const qint64 fill = free - normal.freeSpaceReserve + (qint64(1) << 20);
            return fill > 0 && run(QStringLiteral("fallocate"),
                                   {QStringLiteral("-l"), QString::number(fill), filler});
        }
        DownloadLimits nearlyFull;
        nearlyFull.freeSpaceReserve = QStorageInfo(cacheRoot).bytesAvailable() + (qint64(1) << 20);
        if (window && window->Downloads())
            window->Downloads()->SetLimits(nearlyFull);
        return window && window->Downloads();
    };
    const auto freeDisk = [&](BackdropWindow* window) {
        QFile::remove(filler);
        if (!ownDisk && window && window->Downloads())
            window->Downloads()->SetLimits(DownloadLimits());
    };

    std::function<void()> openRound;
    const auto lift = [&](BackdropWindow* window) {
        Round& round = rounds.last();
        if (round.fault == QLatin1String("dropped") || round.fault == QLatin1String("trickled"))
            clearOverrides();
        else if (round.fault == QLatin1String("service")) {
            if (!service.start(home.path(), port))
                std::fprintf(stderr, "stand-in did not start again: %s\n",
                             qPrintable(service.errorString()));
        } else if (round.fault == QLatin1String("disk"))
            freeDisk(window);
        round.lifted = true;
    };

    openRound = [&] {
        Round fresh;
        fresh.fault = faults[rounds.size() % faults.size()];
        rounds << fresh;
        const QString roundFault = fresh.fault;
        // Faults that take effect before the window's download step.
        if (roundFault != QLatin1String("stalls") && roundFault != QLatin1String("none") &&
            roundFault != QLatin1String("clock"))
            removeVideos();
        if (roundFault == QLatin1String("dropped"))
            overrideAssets({{QStringLiteral("drop"), true}});
        else if (roundFault == QLatin1String("trickled"))
            overrideAssets({{QStringLiteral("trickle_ms"), 100}});
        else if (roundFault == QLatin1String("service"))
            service.stop();
        else if (roundFault == QLatin1String("disk") && ownDisk)
            fillDisk(nullptr);
        const int startChanges = changes;
        const int liftAt =
            roundFault == QLatin1String("trickled") ? perRound * 6 / 10 : perRound * 4 / 10;
        const qint64 roundStart = elapsed.elapsed();

        auto* window = new BackdropWindow(context, signInState);
        const auto watchWindow = [&, window] {
            if (window->Stage() && stageSeen != window->Stage()) {
                stageSeen = window->Stage();
                QObject::connect(window->Stage(), &VideoStage::FramePresented, window, [&] {
                    frameTimes << clock.MonotonicMs();
                    if (frameTimes.size() > 4)
                        frameTimes.removeFirst();
                    // The frame after a change of movie: the longest gap among the old clip's
                    // last frame, the new clip's first and the one after it.
                    if (holdPending && frameTimes.last() > switchMs && frameTimes.size() >= 3) {
                        holdPending = false;
                        qint64 worst = 0;
                        for (qsizetype i = 1; i < frameTimes.size(); ++i)
                            worst = std::max(worst, frameTimes[i] - frameTimes[i - 1]);
                        interval.holdsMs << worst;
                    }
                });
            }
            if (window->Downloads() && downloadsSeen != window->Downloads()) {
                downloadsSeen = window->Downloads();
                QObject::connect(window->Downloads(), &ContentDownloads::Failed, window,
                                 [&](const QString& reason) {
                                     ++rounds.last().downloadFailures[failureKind(reason)];
                                 });
                QObject::connect(window->Downloads(), &ContentDownloads::DownloadFinished, window,
                                 [&] { ++rounds.last().fetched; });
            }
        };
        QObject::connect(window, &BackdropWindow::SegmentSkipped, window, [&](int row) {
            if (each)
                std::printf("%.3f passed over row %d\n", clock.MonotonicMs() / 1000.0, row);
            ++interval.passedOver;
            ++rounds.last().passedOver;
        });
        QObject::connect(
            window, &BackdropWindow::SegmentStarted, window,
            [&, window, watchWindow, startChanges, liftAt](int row, PlayerContainer* player) {
                watchWindow();
                if (each)
                    std::printf("%.3f row %d started: %s\n", clock.MonotonicMs() / 1000.0, row,
                                player ? player->metaObject()->className() : "no player");
                Round& round = rounds.last();
                ++changes;
                ++round.changes;
                const int inRound = changes - startChanges;
                const bool isMovie = qobject_cast<MovieContainer*>(player) != nullptr;
                // A YouTube page takes its 2.5 s and its clip: it gets a start limit that lets it
                // play, the short movies one that ends them with their last frame.
                PlaybackTiming::SetGiveUpMs(
                    qobject_cast<YouTubeContainer*>(player) ? kYouTubeGiveUpMs : kGiveUpMs);
                if (!player) {
                    ++interval.black;
                    ++round.black;
                }
                if (isMovie && lastWasMovie) {
                    holdPending = true;
                    switchMs = clock.MonotonicMs();
                }
                lastWasMovie = isMovie;
                if (round.lifted && player)
                    round.rowsAfterLift.insert(row);
                if (auto* yt = qobject_cast<YouTubeContainer*>(player)) {
                    const bool afterLift = round.lifted;
                    QObject::connect(yt->HTMLViewer1()->page(), &QWebEnginePage::titleChanged, yt,
                                     [&, yt, afterLift](const QString& title) {
                                         if (each)
                                             std::printf("%.3f YouTube title %s\n",
                                                         clock.MonotonicMs() / 1000.0,
                                                         qPrintable(title.left(40)));
                                         if (afterLift && YouTubeContainer::IsPlaying(title) &&
                                             !yt->property("sawPlaying").toBool()) {
                                             yt->setProperty("sawPlaying", true);
                                             ++rounds.last().youTubeAfterLift;
                                         }
                                     });
                }
                const QString& fault = round.fault;
                if (fault == QLatin1String("stalls") && inRound % 15 == 7) {
                    // Part way into a segment, as a broken file or the web engine starting would.
                    QTimer::singleShot(300, window, [&] {
                        ++stalls;
                        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                    });
                }
                if (fault == QLatin1String("clock")) {
                    const int step = perRound / 5;
                    if (inRound == step)
                        clock.Step(-kHourMs);
                    else if (inRound == 2 * step)
                        clock.Step(2 * kHourMs);
                    else if (inRound == 3 * step)
                        clock.Step(-30 * kDayMs);
                    else if (inRound == 4 * step)
                        clock.Step(30 * kDayMs - kHourMs);
                }
                // The round after the clock's: back from 31 days ahead once its downloads ran.
                if (clock.OffsetMs() != 0 && fault != QLatin1String("clock") &&
                    inRound == perRound / 10)
                    clock.Step(-clock.OffsetMs());
                // From the event loop itself: the stand-in's steering waits in an event loop of
                // its own, which must not run inside the window's signal.
                if (inRound == liftAt)
                    QTimer::singleShot(0, &app, [&, guarded = QPointer<BackdropWindow>(window)] {
                        lift(guarded);
                    });
                if (changes % every == 0)
                    printFigures(QStringLiteral("round %1 (%2)%3")
                                     .arg(rounds.size())
                                     .arg(fault)
                                     .arg(round.lifted ? QStringLiteral(", lifted")
                                                       : QStringLiteral(", fault on")));
                if (inRound == perRound || changes == totalChanges)
                    QTimer::singleShot(0, window, &QWidget::close);
            });
        QObject::connect(window, &QObject::destroyed, &app, [&, roundStart] {
            Round& round = rounds.last();
            round.seconds = (elapsed.elapsed() - roundStart) / 1000.0;
            lastWasMovie = false;
            holdPending = false;
            if (round.fault == QLatin1String("clock"))
                clock.Step(31 * kDayMs);
            if (changes < totalChanges) {
                QTimer::singleShot(200, &app, [&] {
                    if (!rounds.last().lifted)
                        lift(nullptr);
                    openRound();
                });
                return;
            }
            // Let the players and the web engine's pages go, then the last figures.
            QTimer::singleShot(3000, &app, [&] {
                if (!rounds.last().lifted)
                    lift(nullptr);
                printFigures(QStringLiteral("3 s after the last window closed"));
                app.quit();
            });
        });
        window->Play(&playlist);
        QTimer::singleShot(0, window, watchWindow);
        if (roundFault == QLatin1String("disk") && !ownDisk)
            fillDisk(window);
    };
    openRound();
    const int status = app.exec();

    // What each round saw, and whether anything was lost.
    std::printf("\n%5s %-9s %7s %6s %6s %6s %10s %8s %7s  %s\n", "round", "fault", "changes", "s",
                "over", "black", "rows after", "YT after", "fetched", "download failures");
    int incomplete = 0;
    for (qsizetype i = 0; i < rounds.size(); ++i) {
        const Round& r = rounds[i];
        QStringList failures;
        for (auto it = r.downloadFailures.cbegin(); it != r.downloadFailures.cend(); ++it)
            failures << QStringLiteral("%1 × %2").arg(it.value()).arg(it.key());
        const bool whole = r.rowsAfterLift.size() == rows.size();
        incomplete += !whole && r.changes >= perRound;
        std::printf("%5lld %-9s %7d %6.0f %6d %6d %7lld/%lld %8d %7d  %s\n", qlonglong(i + 1),
                    qPrintable(r.fault), r.changes, r.seconds, r.passedOver, r.black,
                    qlonglong(r.rowsAfterLift.size()), qlonglong(rows.size()), r.youTubeAfterLift,
                    r.fetched, qPrintable(failures.join(QStringLiteral(", "))));
    }
    int partials = 0;
    folderBytes(folder, &partials);
    int wholeVideos = 0;
    for (const QString& slug : slugs) {
        const QFileInfo file(folder + u'/' + slug + QStringLiteral(".mp4"));
        wholeVideos += file.exists() && file.size() == served.value(slug);
    }
    std::printf("\nwindow-thread stalls: %d; playlist unchanged: %s; videos in the folder, whole: "
                "%d of %lld; partial files left: %d; live players: %d; rounds whose rows did not "
                "all play again after the fault: %d\n",
                stalls, playlist.PlaylistText() == playlistText ? "yes" : "NO", wholeVideos,
                qlonglong(slugs.size()), partials, PlayerContainer::LiveCount(), incomplete);
    service.stop();
    unmount();
    return status;
}
