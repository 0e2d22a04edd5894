// Plays a playlist that alternates a YouTube segment (the stand-in's player page and its real
// video, in the web view) with a movie file segment, through many transitions in the playback
// window, and prints the memory of the program together with the web engine's processes after
// the warm-up and at the end, and how many web engine processes are alive between YouTube
// segments. The anchor is the same program before the web engine first ran.
// usage: tests/support/run-test.sh media build/bin/bench_youtube_soak [transitions=50] [warm-up=6]
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
#include "editor/SegmentsList.h"
#include "net/ServiceRequest.h"
#include "playback/BackdropWindow.h"
#include "playback/FileContainer.h"
#include "playback/PlaybackTiming.h"
#include "playback/PlayerContainer.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/WebEngineProcesses.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {
struct Memory {
    long selfRss = 0;
    long selfPss = 0;
    long webRss = 0;
    long webPss = 0;
    int webProcesses = 0;
};

Memory Measure() {
    Memory m;
    const qint64 self = getpid();
    m.selfRss = WebEngineProcesses::MemoryKb(self, "VmRSS");
    m.selfPss = WebEngineProcesses::MemoryKb(self, "Pss");
    const QList<int> web = WebEngineProcesses::Alive();
    m.webProcesses = int(web.size());
    for (int pid : web) {
        m.webRss += WebEngineProcesses::MemoryKb(pid, "VmRSS");
        m.webPss += WebEngineProcesses::MemoryKb(pid, "Pss");
    }
    return m;
}

void Print(const char* when, const Memory& m) {
    std::printf("%-34s program RSS %7ld kB | web engine: %d processes, RSS %7ld kB | total RSS "
                "%7ld kB, total PSS %7ld kB\n",
                when, m.selfRss, m.webProcesses, m.webRss, m.selfRss + m.webRss,
                m.selfPss + m.webPss);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The playback window is the only window: the figures after it closes need the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    const int transitions = argc > 1 ? QByteArray(argv[1]).toInt() : 50;
    const int warmUp = argc > 2 ? QByteArray(argv[2]).toInt() : 6;

    DemoService service;
    if (!service.start(QDir::homePath())) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    TestPrefs::Fresh();
    QString access;
    QString refresh;
    if (!service.signIn(&access, &refresh))
        return 1;
    TestPrefs::Store().Set(PrefKey::AccessToken, access);
    // The stand-in makes its clip on first use; the movie player starts up on first use.
    service.request("GET", QStringLiteral("/youtube-media/hT5mK2pQx9A.mp4"));
    { QMediaPlayer movies; }
    const QString clip = Clips::Make(1.0);
    if (clip.isEmpty())
        return 1;
    // A YouTube segment needs the page's 2.5 s and the 3-second video; a shorter give-up time
    // than the program's 10 s keeps the run short (a short movie keeps the screen as long).
    PlaybackTiming::SetGiveUpMs(6500);

    const QString youTube = QStringLiteral("2\thT5mK2pQx9A\t\tvideo\t100\t0\t\t\t\t\t\t");
    const QString movie = QStringLiteral("0\t") + QUrl::fromLocalFile(clip).toString() +
                          QStringLiteral("\t\tclip\t100\t0\t\t\t\t\t\t");
    PlaylistModel playlist;
    playlist.LoadPlaylistText(youTube + QLatin1Char('\n') + movie);
    Print("before playback (anchor):", Measure());

    const UserAuthenticator signIn(service.context()); // never signs in: not offline
    BackdropWindow* window = new BackdropWindow(service.context(), signIn);
    int steps = 0;
    int youTubeSegments = 0;
    int playedYouTube = 0;
    int minBetween = 1 << 30;
    int maxBetween = 0;
    QList<int> between;
    QElapsedTimer clock;
    QObject::connect(window, &BackdropWindow::SegmentStarted, [&](int, PlayerContainer* player) {
        ++steps;
        if (auto* yt = qobject_cast<YouTubeContainer*>(player)) {
            ++youTubeSegments;
            QObject::connect(yt->HTMLViewer1()->page(), &QWebEnginePage::titleChanged, yt,
                             [yt, &playedYouTube](const QString& title) {
                                 if (YouTubeContainer::IsPlaying(title) &&
                                     !yt->property("sawPlaying").toBool()) {
                                     yt->setProperty("sawPlaying", true);
                                     ++playedYouTube;
                                 }
                             });
        } else if (player) {
            // Between two YouTube segments: count the web engine's processes in the middle of
            // the movie segment, when the last page has had time to go.
            QPointer<PlayerContainer> moviePlayer = player;
            QTimer::singleShot(2500, window, [&, moviePlayer] {
                if (!moviePlayer)
                    return;
                const QList<int> processes = WebEngineProcesses::Alive();
                const int alive = int(processes.size());
                if (between.isEmpty() || alive != between.last())
                    std::printf("  between YouTube segments: %s\n",
                                qPrintable(WebEngineProcesses::Describe(processes)));
                between << alive;
                minBetween = qMin(minBetween, alive);
                maxBetween = qMax(maxBetween, alive);
            });
        }
        if (steps == warmUp) {
            clock.start();
            Print(qPrintable(QStringLiteral("after %1 warm-up transitions:").arg(warmUp)),
                  Measure());
        } else if (steps > warmUp && (steps - warmUp) % 10 == 0 && steps < warmUp + transitions) {
            Print(qPrintable(QStringLiteral("transition %1:").arg(steps - warmUp)), Measure());
        }
        if (steps == warmUp + transitions) {
            Print(qPrintable(QStringLiteral("end, after %1 transitions:").arg(transitions)),
                  Measure());
            QTimer::singleShot(0, window, &QWidget::close);
        }
    });
    QObject::connect(window, &QObject::destroyed, &app, [&] {
        QTimer::singleShot(3000, &app, [&] {
            Print("3 s after closing playback:", Measure());
            malloc_trim(0);
            Print("the same, heap trimmed:", Measure());
            QStringList counts;
            for (int n : between)
                counts << QString::number(n);
            std::printf("%d transitions in %.0f s; %d YouTube segments, %d reached \"PLAYING\"\n"
                        "web engine processes alive between YouTube segments: min %d, max %d "
                        "(each: %s)\nlive players after closing: %d\n",
                        transitions, clock.elapsed() / 1000.0, youTubeSegments, playedYouTube,
                        minBetween, maxBetween, qPrintable(counts.join(QLatin1Char(' '))),
                        PlayerContainer::LiveCount());
            app.quit();
        });
    });
    window->Play(&playlist);
    return app.exec();
}
