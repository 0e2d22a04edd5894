// How long a waiting room waits for its programme: starts the whole program (the reelmont
// binary) as it starts at a practice, signed in, with automatic playback on and its video
// already in the content folder, against the service stand-in, and reads the middle row of the
// X screen every ~1 ms until the first frame of the first segment (a frame-counter clip,
// Clips::Counter) is on it. It prints the time from process start to that frame, and how the
// time splits between what the screen showed in between: nothing yet, the first windows, the
// main window for its one second before automatic playback, the black playback window. In the
// same run, mpv's time from process start to the first frame of the same file is the anchor.
//
// usage: bench_startup [--runs N=3] [--size WxH=1920x1080] [--programs a,b,...]
//   --programs: binaries to measure in turn in each run (two builds side by side); the reelmont
//   beside this benchmark by default.
//   needs an X display of 1920x1080 in DISPLAY (e.g. Xvfb :5 -screen 0 1920x1080x24), ffmpeg,
//   mpv and python3 (the stand-in). Runs in a temporary home of its own.
#include "ProcessFigures.h"
#include "playback/ServiceVideoContainer.h"
#include "support/Clips.h"
#include "support/CounterScreen.h"
#include "support/DemoService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

using ProcessFigures::LoadAverage;
using ProcessFigures::Median;

// What the middle row of the screen shows, coarsely: black, a counter clip's colour and frame,
// or something else told apart by a few sampled pixels (one window from another).
struct Look {
    int colour = -2;
    int frame = -1;
    quint64 signature = 0;
    bool operator==(const Look& other) const {
        return colour == other.colour && (colour >= 0 || signature == other.signature);
    }
};

Look ReadLook() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    const QImage row = screen->grabWindow(0, 0, area.height() / 2, area.width(), 1).toImage();
    Look look;
    if (row.isNull())
        return look;
    const CounterScreen::Seen seen =
        CounterScreen::Read(row.pixel(row.width() / 4, 0), row.pixel(row.width() * 3 / 4, 0));
    look.colour = seen.colour;
    look.frame = seen.frame;
    for (int i = 1; i < 16; ++i)
        look.signature = look.signature * 31 + (row.pixel(row.width() * i / 16, 0) & 0xffffff);
    return look;
}

struct Phase {
    double at = 0; // ms from process start
    Look look;
};

struct Run {
    double firstFrameMs = -1; // process start to the counter clip's first frame
    QList<Phase> phases;      // every change of what the row showed, up to the first frame
    QString note;
};

Run Measure(const QString& program, const QStringList& arguments, int colour) {
    Run run;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        run.note = QStringLiteral("did not start");
        return run;
    }
    Look last;
    last.colour = -3;
    while (clock.elapsed() < 60000) {
        const Look look = ReadLook();
        const double now = clock.nsecsElapsed() / 1e6;
        if (!(look == last)) {
            run.phases << Phase{now, look};
            last = look;
        }
        if (look.colour == colour) {
            run.firstFrameMs = now;
            if (look.frame != 0)
                run.note = QStringLiteral("first frame seen: %1").arg(look.frame);
            break;
        }
        QThread::usleep(200);
    }
    if (run.firstFrameMs < 0)
        run.note = QStringLiteral("no frame within 60 s");
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    return run;
}

bool WritePreferences(const QString& access, const QString& refresh, const QString& slug) {
    const QString folder = QDir::homePath() + QStringLiteral("/.local/share/Reelmont");
    QDir().mkpath(folder);
    QFile prefs(folder + QStringLiteral("/Reelmont.prefs"));
    if (!prefs.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    prefs.write(QJsonDocument(QJsonObject{{"eula_agree", true},
                                          {"access_token", access},
                                          {"refresh_token", refresh},
                                          {"autoplay", true},
                                          {"playlist", "1\t" + slug + "\t\tcounter\t100"}})
                    .toJson());
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    const QString runtime = home.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());

    QGuiApplication app(argc, argv); // reads the X screen
    int runs = 3;
    QSize size(1920, 1080);
    QStringList programs{QCoreApplication::applicationDirPath() + QStringLiteral("/reelmont")};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--size"))
            size = QSize(args[i + 1].section('x', 0, 0).toInt(),
                         args[i + 1].section('x', 1, 1).toInt());
        else if (args[i] == QLatin1String("--programs"))
            programs = args[i + 1].split(',');
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display of 1920x1080 in DISPLAY (e.g. Xvfb)\n");
        return 2;
    }

    DemoService service;
    if (!service.start(home.path())) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    QString access, refresh;
    if (!service.signIn(&access, &refresh)) {
        std::fprintf(stderr, "sign-in: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    // The video is in the content folder already, fresh: nothing is downloaded.
    constexpr int colour = 2;
    const QString clip = Clips::Counter(3, colour, size.width(), size.height());
    if (clip.isEmpty())
        return 1;
    const QString slug = QStringLiteral("startup-counter");
    const QString folder = ServiceVideoContainer::ContentFolder();
    QDir().mkpath(folder);
    const QString cached = folder + u'/' + slug + QStringLiteral(".mp4");
    QFile::remove(cached);
    if (!QFile::copy(clip, cached))
        return 1;

    std::printf("process start to the first frame of the first segment (%dx%d), %d runs; load "
                "average before: %s\n",
                size.width(), size.height(), runs, qPrintable(LoadAverage()));
    QList<QList<double>> program(programs.size());
    QList<double> mpv;
    for (int i = 0; i < runs; ++i) {
        for (qsizetype p = 0; p < programs.size(); ++p) {
            // The program saves its preferences when it ends: each run starts from the same.
            if (!WritePreferences(access, refresh, slug))
                return 1;
            const Run run = Measure(programs[p], {}, colour);
            std::printf("%s run %d: first frame at %.0f ms  %s\n", qPrintable(programs[p]), i + 1,
                        run.firstFrameMs, qPrintable(run.note));
            for (qsizetype k = 0; k < run.phases.size(); ++k) {
                const Phase& phase = run.phases[k];
                const double until = k + 1 < run.phases.size() ? run.phases[k + 1].at : phase.at;
                const QString what =
                    phase.look.colour == -1 ? QStringLiteral("black")
                    : phase.look.colour >= 0
                        ? QStringLiteral("clip frame %1").arg(phase.look.frame)
                        : QStringLiteral("picture %1")
                              .arg(phase.look.signature % 100000, 5, 10, QLatin1Char('0'));
                std::printf("    %7.0f ms  %-18s for %6.0f ms\n", phase.at, qPrintable(what),
                            until - phase.at);
            }
            if (run.firstFrameMs >= 0)
                program[p] << run.firstFrameMs;
        }
        const Run anchor = Measure(QStringLiteral("mpv"),
                                   {"--no-config", "--really-quiet", "--vo=x11", "--ao=null",
                                    "--fs", "--geometry=1920x1080+0+0", cached},
                                   colour);
        std::printf("mpv run %d: first frame at %.0f ms  %s\n", i + 1, anchor.firstFrameMs,
                    qPrintable(anchor.note));
        if (anchor.firstFrameMs >= 0)
            mpv << anchor.firstFrameMs;
        std::fflush(stdout);
    }
    for (qsizetype p = 0; p < programs.size(); ++p)
        std::printf("median: %s %.0f ms, ratio to mpv %.1f\n", qPrintable(programs[p]),
                    Median(program[p]), Median(mpv) > 0 ? Median(program[p]) / Median(mpv) : 0);
    std::printf("median: mpv %.0f ms; load average after: %s\n", Median(mpv),
                qPrintable(LoadAverage()));
    return 0;
}
