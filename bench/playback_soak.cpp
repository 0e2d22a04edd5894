// Plays a playlist of short real clips, local movie files and service videos (some with a QR
// code), through many segment transitions in the playback window, then opens and closes the
// window many times, and prints at the start and the end: resident memory, live players, QR
// windows, open file descriptors and threads. None of them may grow with the transitions.
// Resident memory is split into anonymous and file-backed pages, beside mpv's playing the same
// clips in the same run.
// usage: bench_playback_soak [transitions=2000] [cycles=100] [warm-up=100]
// (needs a display: Xvfb, or QT_QPA_PLATFORM=offscreen). Runs in a temporary home of its own.
#include "ProcessFigures.h"
#include "account/UserAuthenticator.h"
#include "base/HeapSettings.h"
#include "base/Prefs.h"
#include "net/ServiceRequest.h"
#include "playback/BackdropWindow.h"
#include "playback/FloatingQRWindow.h"
#include "playback/PlaybackTiming.h"
#include "playback/PlayerContainer.h"
#include "playback/ServiceVideoContainer.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/OpenPlayback.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The anchor beside the figures, once the clips exist.
std::unique_ptr<ProcessFigures::MpvBeside> mpvBeside;

struct Figures {
    long rssKb = 0;
    ProcessFigures::Memory split; // before the trim
    ProcessFigures::Memory mpv;
    long trimmedKb = 0; // after the heap gave its free pages back
    double trimMs = 0;  // how long that took (the playback window does it once a minute)
    int players = 0;
    int qrWindows = 0;
    int fds = 0;
    long threads = 0;
    int widgets = 0; // every widget of the process
    int objects = 0; // every object under a top-level widget, the widgets included
};

Figures measure() {
    Figures f;
    f.rssKb = ProcessFigures::OwnStatus("VmRSS");
    f.split = ProcessFigures::ResidentSplit(QCoreApplication::applicationPid());
    if (mpvBeside)
        f.mpv = mpvBeside->Now();
    QElapsedTimer trim;
    trim.start();
    HeapSettings::ReturnFreeMemory();
    f.trimMs = trim.nsecsElapsed() / 1e6;
    f.trimmedKb = ProcessFigures::OwnStatus("VmRSS");
    f.players = PlayerContainer::LiveCount();
    for (QWidget* w : QApplication::allWidgets())
        f.qrWindows += qobject_cast<FloatingQRWindow*>(w) != nullptr;
    f.fds = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size());
    f.threads = ProcessFigures::OwnStatus("Threads");
    f.widgets = int(QApplication::allWidgets().size());
    for (QWidget* w : QApplication::topLevelWidgets())
        f.objects += 1 + int(w->findChildren<QObject*>().size());
    return f;
}

void print(const char* when, const Figures& f) {
    std::printf(
        "%-34s RSS %7ld kB (anon %7ld, file %7ld; trimmed %7ld kB in %.1f ms; mpv %7ld: "
        "anon %7ld, file %7ld)  players %d  QR windows %d  fds %d  threads %ld  widgets %d  "
        "objects %d\n",
        when, f.rssKb, f.split.anonKb, f.split.fileKb(), f.trimmedKb, f.trimMs, f.mpv.rssKb,
        f.mpv.anonKb, f.mpv.fileKb(), f.players, f.qrWindows, f.fds, f.threads, f.widgets,
        f.objects);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    HeapSettings::Apply(); // as the program does
    QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QStringLiteral("/") + QLatin1String(var)).toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Between two runs of playback no window is open.
    QApplication::setQuitOnLastWindowClosed(false);
    const int transitions = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const int cycles = argc > 2 ? QByteArray(argv[2]).toInt() : 100;
    // Memory settles over the first hundred or so players (heap and media caches filling up);
    // the figures that matter are the ones after that.
    const int warmUp = argc > 3 ? QByteArray(argv[3]).toInt() : 100;
    // Four figures along the way at least (a short run explores), every 500 transitions at most.
    const int every = std::max(1, std::min(500, transitions / 4));

    DemoService service;
    if (!service.start(QDir::homePath())) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    TestPrefs::Fresh();
    QString access, refresh;
    if (!service.signIn(&access, &refresh))
        return 1;
    TestPrefs::Store().Set(PrefKey::AccessToken, access);

    // Short clips, so transitions come fast: local files, and the same clips in the content
    // folder under service slugs (recent files there are never downloaded again).
    const QString folder = ServiceVideoContainer::ContentFolder();
    QDir().mkpath(folder);
    QStringList rows;
    const QStringList qr[] = {
        {},
        {QStringLiteral("1"), QStringLiteral("0.1"), QStringLiteral("0.1"), QStringLiteral("0.2"),
         QStringLiteral("#000000"), QStringLiteral("#FFFFFF"),
         QStringLiteral("https://harbourview-dental.example/offer")},
        {QStringLiteral("2"), QStringLiteral("0.7"), QStringLiteral("0.1"), QStringLiteral("0.2"),
         QStringLiteral("0x0B3D91"), QStringLiteral("0xF5F5F5"),
         QStringLiteral("WIFI:T:WPA;S:Lobby;P:smile123;;")}};
    for (int i = 0; i < 3; ++i) {
        const QString clip = Clips::Make(0.3 + 0.1 * i, 320 + 160 * i, 180 + 90 * i);
        if (clip.isEmpty())
            return 1;
        rows << QStringLiteral("0\t") + QUrl::fromLocalFile(clip).toString() +
                    QStringLiteral("\t\tclip\t100");
        const QString slug = QStringLiteral("soak-clip-%1").arg(i);
        QFile::remove(folder + u'/' + slug + QStringLiteral(".mp4"));
        QFile::copy(clip, folder + u'/' + slug + QStringLiteral(".mp4"));
        QStringList cells{i == 0 ? QStringLiteral("1") : QStringLiteral("3"), slug, QString(),
                          QStringLiteral("service clip"), QStringLiteral("100")};
        cells += qr[i].isEmpty() ? QStringList{QStringLiteral("0")} : qr[i];
        rows << cells.join(u'\t');
    }
    PlaylistModel playlist;
    playlist.LoadPlaylistText(rows.join(u'\n'));
    QStringList clipFiles;
    for (int row = 0; row < playlist.RowCount(); ++row)
        if (playlist.Cell(row, Segment::Kind) == QLatin1String("0"))
            clipFiles << QUrl(playlist.Cell(row, Segment::Source)).toLocalFile();
    mpvBeside = std::make_unique<ProcessFigures::MpvBeside>(clipFiles);
    // Short clips hand back at the give-up time; shorten it so transitions come fast.
    PlaybackTiming::SetGiveUpMs(200);

    enum class Phase { Transitions, Cycles } phase = Phase::Transitions;
    int steps = 0;
    int cyclesDone = 0;
    QElapsedTimer clock;
    const UserAuthenticator signIn(service.context()); // never signs in: not offline
    // Each run of playback is a window of its own; the next opens once the last is gone.
    std::function<void()> openPlayback = [&] {
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(service.context(), signIn);
        QObject::connect(
            window, &BackdropWindow::SegmentStarted, window, [&, window](int, PlayerContainer*) {
                if (phase == Phase::Cycles) {
                    // A cycle: the first segment started, then Escape.
                    QTimer::singleShot(50, window, &QWidget::close);
                    return;
                }
                ++steps;
                if (steps == warmUp) {
                    clock.start();
                    print("after warm-up:", measure());
                } else if (steps > warmUp && (steps - warmUp) % every == 0) {
                    print(qPrintable(QStringLiteral("transition %1:").arg(steps - warmUp)),
                          measure());
                }
                if (steps == warmUp + transitions)
                    QTimer::singleShot(0, window, &QWidget::close);
            });
        QObject::connect(window, &QObject::destroyed, &app, [&] {
            if (phase == Phase::Transitions) {
                std::printf("%d transitions in %.1f s\n", transitions, clock.elapsed() / 1000.0);
                phase = Phase::Cycles;
            } else if (++cyclesDone == cycles) {
                QTimer::singleShot(200, &app, [&] {
                    print(qPrintable(QStringLiteral("after %1 open/close cycles:").arg(cycles)),
                          measure());
                    mpvBeside.reset();
                    app.quit();
                });
                return;
            }
            if (cyclesDone == 0)
                QTimer::singleShot(200, &app, [&] {
                    print(qPrintable(QStringLiteral("after %1 transitions:").arg(transitions)),
                          measure());
                    openPlayback();
                });
            else
                QTimer::singleShot(0, &app, [&] { openPlayback(); });
        });
        window->Play(&playlist);
    };
    openPlayback();
    return app.exec();
}
