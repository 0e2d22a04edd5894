// What it costs to show a video full screen: plays a 1080p30 and a 720p30 H.264 clip in the
// playback window on each video path, and in the same run in `mpv --vo=x11` and in a paced
// GStreamer decode-only pipeline (the floor for the decoders), and prints for each the
// CPU-seconds over the same window of playback, the resident memory at its end, and the ratios
// to the anchors (medians over the runs; the machine may be busy, so compare ratios).
//
// usage: bench_video_output [--window S=15] [--warmup S=4] [--runs N=3] [--only a,b,...]
//        bench_video_output --web   (a web view under this process's OpenGL settings)
//   needs an X display of 1920x1080 (e.g. Xvfb :5 -screen 0 1920x1080x24; DISPLAY=:5), ffmpeg,
//   mpv and gst-launch-1.0, and for the Wayland candidates weston (scripts/install-deps.sh
//   --tests).
// Candidates on X11: gl (QVideoWidget through OpenGL, the path before), raster (forced: no
// OpenGL in the process, frames painted by a plain widget), auto (what this machine chooses),
// raster-in-gl (the plain widget in a process that keeps its software OpenGL, as when the
// choice is made per player), xcb-none (QVideoWidget with Qt's OpenGL turned off: Qt's own
// raster fallback), mpv, gst.
// The same program as a Wayland client of a weston of the benchmark's own (headless, 1920x1080,
// compositing in software as it would on this machine's screen): wl-gl, wl-raster, wl-auto,
// wl-raster-shm (the plain widget with Qt's EGL integration turned off, which costs the
// windows their title bars) and wl-mpv (mpv --vo=wlshm). For these the compositor's CPU-seconds
// over the same window are shown as well: on Wayland every frame is composited once more.
#include "ProcessFigures.h"
#include "account/UserAuthenticator.h"
#include "base/ServiceContext.h"
#include "playback/BackdropWindow.h"
#include "playback/VideoOutput.h"
#include "playback/VideoStage.h"
#include "playlist/PlaylistModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

using ProcessFigures::CpuSeconds;
using ProcessFigures::Median;
using ProcessFigures::ResidentKb;

// Plays `clip` in the playback window for `seconds`, then prints what reached the screen.
int PlayInReelmont(int argc, char* argv[], const QString& clip, double seconds) {
    VideoOutput::PrepareProcess(); // as the program does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Prefs prefs(QStringLiteral("ReelmontBench")); // in memory only: nothing here signs in
    ServiceContext context{{}, prefs};
    context.settings.serviceHost = QStringLiteral("127.0.0.1:9");
    const UserAuthenticator signIn(context); // never signs in: not offline
    PlaylistModel playlist;
    playlist.LoadPlaylistText(QStringLiteral("0\t") + QUrl::fromLocalFile(clip).toString() +
                              QStringLiteral("\t\tclip\t100\t0\t0\t0\t0\t\t\t"));
    BackdropWindow* window = new BackdropWindow(context, signIn);
    int frames = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceFrame;
    QElapsedTimer sinceFirst;
    QPointer<VideoStage> stage;
    QString path;
    // Every movie's frames reach the playback window's one stage, made with the first movie.
    QObject::connect(window, &BackdropWindow::SegmentStarted, [&](int, PlayerContainer*) {
        if (stage || !(stage = window->findChild<VideoStage*>()))
            return;
        path = VideoOutput::Name(stage->Path());
        QObject::connect(stage, &VideoStage::FramePresented, [&] {
            if (frames > 30) // past the start
                longestGapMs = std::max(longestGapMs, sinceFrame.elapsed());
            sinceFrame.start();
            if (frames++ == 0)
                sinceFirst.start();
        });
    });
    QTimer::singleShot(int(seconds * 1000), &app, [&] {
        const double playing = sinceFirst.isValid() ? sinceFirst.elapsed() / 1000.0 : 0;
        // The centre of the picture shown last as this process converted it (Qt's converter on
        // the OpenGL view, ours on a FrameView), for colour checks.
        QImage picture;
        if (auto* view = qobject_cast<FrameView*>(stage ? stage->View() : nullptr))
            picture = view->CurrentImage();
        else if (auto* video = qobject_cast<QVideoWidget*>(stage ? stage->View() : nullptr))
            picture = video->videoSink()->videoFrame().toImage();
        const QRgb centre = picture.isNull() ? 0 : picture.pixel(picture.rect().center());
        std::printf("path=%s platform=%s renderer=\"%s\" frames/s=%.1f longest-gap-ms=%lld "
                    "centre=(%d,%d,%d)\n",
                    qPrintable(path), qPrintable(QGuiApplication::platformName()),
                    qPrintable(VideoOutput::ProbedRenderer()), playing > 0 ? frames / playing : 0.0,
                    longestGapMs, qRed(centre), qGreen(centre), qBlue(centre));
        std::fflush(stdout);
        app.quit();
    });
    window->Play(&playlist);
    return app.exec();
}

// Loads a red page in a web view full screen and prints whether its title came and its picture
// showed: what turning Qt's OpenGL off for the whole process does to the web engine.
int ShowWebPage(int argc, char* argv[]) {
    VideoOutput::PrepareProcess(); // as the program does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    QString title;
    QObject::connect(&view, &QWebEngineView::titleChanged, [&](const QString& t) { title = t; });
    view.setGeometry(view.screen()->geometry());
    view.show();
    view.setHtml(QStringLiteral("<html><head><title>ready</title></head>"
                                "<body style='background:#ff0000'></body></html>"));
    QTimer::singleShot(8000, &app, [&] {
        const QImage picture = view.grab().toImage();
        const QRgb centre = picture.isNull() ? 0 : picture.pixel(picture.rect().center());
        std::printf("web title=\"%s\" centre=(%d,%d,%d) %s\n", qPrintable(title), qRed(centre),
                    qGreen(centre), qBlue(centre),
                    title == QLatin1String("ready") && qRed(centre) > 200 && qGreen(centre) < 50
                        ? "works"
                        : "BROKEN");
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}

// CPU milliseconds per 1080p frame of the colour conversion: this program's and Qt's (Qt's on
// the CPU here, as it converts without OpenGL). A fresh frame each time: Qt keeps the image of
// a frame once made.
int TimeConversion() {
    const QVideoFrameFormat format(QSize(1920, 1080), QVideoFrameFormat::Format_YUV420P);
    auto makeFrame = [&format] {
        QVideoFrame frame(format);
        frame.map(QVideoFrame::WriteOnly);
        for (int plane = 0; plane < frame.planeCount(); ++plane)
            std::memset(frame.bits(plane), 90 + 40 * plane, std::size_t(frame.mappedBytes(plane)));
        frame.unmap();
        return frame;
    };
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    };
    const int n = 40;
    QImage reuse;
    double start = cpuMs();
    for (int i = 0; i < n; ++i)
        reuse = VideoOutput::ToImage(makeFrame(), std::move(reuse));
    const double ours = (cpuMs() - start) / n;
    start = cpuMs();
    for (int i = 0; i < n; ++i)
        reuse = makeFrame().toImage();
    const double qts = (cpuMs() - start) / n;
    start = cpuMs();
    for (int i = 0; i < n; ++i)
        makeFrame();
    const double making = (cpuMs() - start) / n;
    std::printf("1080p YUV420P to RGB32, CPU ms per frame: ours %.2f, Qt's %.2f\n", ours - making,
                qts - making);
    return 0;
}

QString MakeClip(const QString& folder, int width, int height, int seconds) {
    const QString file = QStringLiteral("%1/clip-%2p-%3s.mp4").arg(folder).arg(height).arg(seconds);
    if (QFileInfo(file).size() > 0)
        return file;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin",
                  "-y",
                  "-loglevel",
                  "error",
                  "-f",
                  "lavfi",
                  "-i",
                  QStringLiteral("testsrc2=size=%1x%2:rate=30:duration=%3")
                      .arg(width)
                      .arg(height)
                      .arg(seconds),
                  "-f",
                  "lavfi",
                  "-i",
                  QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-pix_fmt",
                  "yuv420p",
                  "-c:a",
                  "aac",
                  "-movflags",
                  "+faststart",
                  "-shortest",
                  file});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return {};
    }
    return file;
}

struct Sample {
    double cpu = -1;
    double compositorCpu = -1;
    long rssKb = -1;
    QString note;
};

// A weston of our own without a screen, for the Wayland candidates.
class Compositor {
public:
    bool Start() {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty() ||
            !mRuntime.isValid())
            return false;
        QFile::setPermissions(mRuntime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), mRuntime.path());
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::MergedChannels);
        mProcess.start(QStringLiteral("weston"),
                       {"--backend=headless-backend.so", "--use-pixman", "--no-config",
                        "--idle-time=0", "--width=1920", "--height=1080", "--socket=" + Socket()});
        if (!mProcess.waitForStarted(10000))
            return false;
        // weston has no ready signal: its socket appears once it listens.
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(mRuntime.filePath(Socket())) && waited.elapsed() < 15000 &&
               mProcess.state() == QProcess::Running)
            QThread::msleep(50);
        return QFileInfo::exists(mRuntime.filePath(Socket()));
    }
    ~Compositor() {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.terminate();
        if (!mProcess.waitForFinished(5000))
            mProcess.kill();
        mProcess.waitForFinished(3000);
    }
    QStringList Environment() const {
        return {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + Socket(),
                "XDG_RUNTIME_DIR=" + mRuntime.path()};
    }
    qint64 Pid() const { return mProcess.processId(); }

private:
    static QString Socket() { return QStringLiteral("reelmont-bench"); }
    QTemporaryDir mRuntime;
    QProcess mProcess;
};

Sample Measure(const QString& program, const QStringList& arguments, const QStringList& env,
               double warmup, double window, qint64 compositor = 0) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("REELMONT_VIDEO_OUTPUT"));
    environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    environment.remove(QStringLiteral("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"));
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // X11 unless the candidate says Wayland, whatever session the benchmark runs in.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const QString& pair : env)
        environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    Sample sample;
    if (!process.waitForStarted(10000)) {
        sample.note = QStringLiteral("did not start");
        return sample;
    }
    const qint64 pid = process.processId();
    QThread::msleep(qint64(warmup * 1000));
    const double start = CpuSeconds(pid);
    const double compositorStart = compositor > 0 ? CpuSeconds(compositor) : -1;
    QThread::msleep(qint64(window * 1000));
    const double end = CpuSeconds(pid);
    const double compositorEnd = compositor > 0 ? CpuSeconds(compositor) : -1;
    sample.rssKb = ResidentKb(pid);
    if (start >= 0 && end >= 0)
        sample.cpu = end - start;
    else
        sample.note = QStringLiteral("ended early");
    if (compositorStart >= 0 && compositorEnd >= 0)
        sample.compositorCpu = compositorEnd - compositorStart;
    if (!process.waitForFinished(15000)) { // start-up may take seconds on a busy machine
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }
    const QByteArray out = process.readAllStandardOutput().trimmed();
    const int line = out.lastIndexOf("path=");
    if (line >= 0)
        sample.note = QString::fromUtf8(out.mid(line)).section('\n', 0, 0);
    return sample;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 2 && QByteArray(argv[1]) == "--convert") {
        QGuiApplication app(argc, argv); // Qt converts on the CPU where it has no OpenGL
        return TimeConversion();
    }
    if (argc >= 2 && QByteArray(argv[1]) == "--web")
        return ShowWebPage(argc, argv);
    if (argc >= 4 && QByteArray(argv[1]) == "--play")
        return PlayInReelmont(argc, argv, QString::fromLocal8Bit(argv[2]),
                              QByteArray(argv[3]).toDouble());

    QCoreApplication app(argc, argv);
    double window = 15;
    double warmup = 4;
    int runs = 3;
    QStringList only;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--window"))
            window = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--warmup"))
            warmup = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--only"))
            only = args[i + 1].split(',');
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display of 1920x1080 in DISPLAY (e.g. Xvfb)\n");
        return 2;
    }
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/reelmont-bench-video";
    QDir().mkpath(folder);
    const int seconds = int(warmup + window + 6);
    const QList<QPair<QString, QString>> clips = {
        {QStringLiteral("1080p30"), MakeClip(folder, 1920, 1080, seconds)},
        {QStringLiteral("720p30"), MakeClip(folder, 1280, 720, seconds)}};
    for (const auto& clip : clips)
        if (clip.second.isEmpty())
            return 1;

    const QString self = QCoreApplication::applicationFilePath();
    const double playFor = warmup + window + 1;
    struct Candidate {
        QString name;
        QStringList env;
        bool wayland = false;
    };
    QList<Candidate> candidates = {
        {"gl", {"REELMONT_VIDEO_OUTPUT=gl"}},
        {"raster", {"REELMONT_VIDEO_OUTPUT=raster"}},
        {"auto", {}},
        {"xcb-none", {"REELMONT_VIDEO_OUTPUT=gl", "QT_XCB_GL_INTEGRATION=none"}},
        {"raster-in-gl", {"QT_XCB_GL_INTEGRATION=xcb_glx"}},
        {"mpv", {}},
        {"gst", {}}};
    auto wanted = [&only](const QString& name) { return only.isEmpty() || only.contains(name); };
    Compositor compositor;
    if (wanted("wl-gl") || wanted("wl-raster") || wanted("wl-auto") || wanted("wl-raster-shm") ||
        wanted("wl-mpv")) {
        if (compositor.Start()) {
            const QStringList wl = compositor.Environment();
            candidates << Candidate{"wl-gl", wl + QStringList{"REELMONT_VIDEO_OUTPUT=gl"}, true}
                       << Candidate{"wl-raster", wl + QStringList{"REELMONT_VIDEO_OUTPUT=raster"},
                                    true}
                       << Candidate{"wl-auto", wl, true}
                       << Candidate{"wl-raster-shm",
                                    wl + QStringList{"REELMONT_VIDEO_OUTPUT=raster",
                                                     "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION="
                                                     "none"},
                                    true}
                       << Candidate{"wl-mpv", wl, true};
        } else {
            std::fprintf(stderr, "weston did not start: no Wayland figures\n");
        }
    }

    std::printf("window %.0f s after %.0f s of warm-up, %d runs, medians; CPU in seconds over the "
                "window and %% of one core; RSS at the window's end\n",
                window, warmup, runs);
    for (const auto& clip : clips) {
        QMap<QString, QList<double>> cpu;
        QMap<QString, QList<double>> compositorCpu;
        QMap<QString, QList<double>> rss;
        QMap<QString, QString> notes;
        for (int run = 0; run < runs; ++run) {
            for (const Candidate& candidate : candidates) {
                if (!wanted(candidate.name))
                    continue;
                QString program = self;
                QStringList arguments = {"--play", clip.second, QString::number(playFor)};
                if (candidate.name == QLatin1String("mpv") ||
                    candidate.name == QLatin1String("wl-mpv")) {
                    program = QStringLiteral("mpv");
                    arguments = {"--no-config",
                                 "--really-quiet",
                                 candidate.wayland ? "--vo=wlshm" : "--vo=x11",
                                 "--ao=null",
                                 "--fs",
                                 "--geometry=1920x1080+0+0",
                                 clip.second};
                } else if (candidate.name == QLatin1String("gst")) {
                    program = QStringLiteral("gst-launch-1.0");
                    arguments = {"-q",       "filesrc",   "location=" + clip.second,
                                 "!",        "decodebin", "!",
                                 "fakesink", "sync=true"};
                }
                const Sample s = Measure(program, arguments, candidate.env, warmup, window,
                                         candidate.wayland ? compositor.Pid() : 0);
                cpu[candidate.name] << s.cpu;
                compositorCpu[candidate.name] << s.compositorCpu;
                rss[candidate.name] << double(s.rssKb);
                if (!s.note.isEmpty())
                    notes[candidate.name] = s.note;
                std::fprintf(stderr, "%s run %d %s: %.2f CPU-s, %ld kB %s\n",
                             qPrintable(clip.first), run + 1, qPrintable(candidate.name), s.cpu,
                             s.rssKb, qPrintable(s.note));
            }
        }
        const double mpvCpu = Median(cpu.value("mpv"));
        const double mpvRss = Median(rss.value("mpv"));
        const double gstCpu = Median(cpu.value("gst"));
        std::printf("\n%s full screen 1920x1080\n", qPrintable(clip.first));
        std::printf("%-13s %8s %7s %9s %9s %9s %9s %8s  %s\n", "player", "CPU-s", "% core",
                    "RSS MB", "CPU/mpv", "CPU/gst", "RSS/mpv", "weston-s", "shown");
        for (const Candidate& candidate : candidates) {
            if (!cpu.contains(candidate.name))
                continue;
            const double c = Median(cpu.value(candidate.name));
            const double r = Median(rss.value(candidate.name));
            const double w = Median(compositorCpu.value(candidate.name));
            std::printf("%-13s %8.2f %6.0f%% %9.0f %9.2f %9.2f %9.2f %8s  %s\n",
                        qPrintable(candidate.name), c, 100 * c / window, r / 1024,
                        mpvCpu > 0 ? c / mpvCpu : 0.0, gstCpu > 0 ? c / gstCpu : 0.0,
                        mpvRss > 0 ? r / mpvRss : 0.0,
                        w >= 0 ? qPrintable(QString::number(w, 'f', 2)) : "-",
                        qPrintable(notes.value(candidate.name)));
            // A Wayland client whose buffers never reach the compositor (weston's software
            // renderer takes no OpenGL buffers) shows nothing, however cheap it looks.
            if (candidate.wayland && w >= 0 && w < 0.05)
                std::printf("%-13s (weston composited nothing: not on the screen)\n", "");
        }
        std::fflush(stdout);
    }
    return 0;
}
