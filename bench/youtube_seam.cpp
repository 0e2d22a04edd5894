// What a viewer sees where a movie and a YouTube segment meet: plays movie, YouTube, movie, ...
// in the playback window (the stand-in's player page and its real 3-second video in the web
// view), while this process reads the middle row of the X screen as often as its event loop
// allows. For each change it prints the black on the screen from the last picture of one
// segment to the first of the next, and for the YouTube segment when its page came into view,
// was requested and reported "PLAYING"; the longest stall of the event loop while the movie
// before it played and at the change; and whether the page's process was already running at the
// change.
//
// usage: tests/support/run-test.sh media build/bin/bench_youtube_seam [rounds=4]
#include "ProcessFigures.h"
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
#include "playback/BackdropWindow.h"
#include "playback/PlaybackTiming.h"
#include "playback/PlayerContainer.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/TestPrefs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMediaPlayer>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>

namespace {

using ProcessFigures::Median;

// Whether the middle row of the screen shows anything but black.
bool ScreenShowsPicture() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    const QImage row = screen->grabWindow(0, 0, area.height() / 2, area.width(), 1).toImage();
    for (int i = 1; i < 32; ++i) {
        const QRgb p = row.pixel(row.width() * i / 32, 0);
        if (qRed(p) > 40 || qGreen(p) > 40 || qBlue(p) > 40)
            return true;
    }
    return false;
}

struct Sample {
    qint64 ms;
    bool picture;
};

struct Change {
    bool toYouTube = false;
    qint64 step = -1;
    qint64 lastPictureBefore = -1;
    qint64 firstPictureAfter = -1;
    qint64 longestStallBefore = 0; // while the segment before played
    qint64 stallAtStep = 0;        // the longest gap between samples around the step
    // YouTube only, from the step.
    qint64 intoView = -1;
    qint64 pageRequested = -1;
    qint64 playing = -1;
    bool rendererAtStep = false;
    bool sameRendererForPage = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 4;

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
    // The stand-in makes its clip on first use; the movie player and the web engine start up on
    // first use: all before the first change is measured.
    service.request("GET", QStringLiteral("/youtube-media/hT5mK2pQx9A.mp4"));
    { QMediaPlayer movies; }
    {
        QWebEngineView warmUp;
        warmUp.setHtml(QStringLiteral("<title>warm</title>"));
        QElapsedTimer waited;
        waited.start();
        while (warmUp.title() != QLatin1String("warm") && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const QString clip = Clips::Make(4.0, 1280, 720);
    if (clip.isEmpty())
        return 1;
    // The page's 2.5 s and its 3-second video fit well inside; the program's 10 s would only
    // make the run longer (the segment ends at the first tick after the give-up time).
    PlaybackTiming::SetGiveUpMs(7000);

    const QString youTube = QStringLiteral("2\thT5mK2pQx9A\t\tvideo\t100\t0\t\t\t\t\t\t");
    const QString movie = QStringLiteral("0\t") + QUrl::fromLocalFile(clip).toString() +
                          QStringLiteral("\t\tclip\t100\t0\t\t\t\t\t\t");
    PlaylistModel playlist;
    playlist.LoadPlaylistText(movie + QLatin1Char('\n') + youTube);

    const UserAuthenticator signIn(service.context()); // never signs in: not offline
    auto* window = new BackdropWindow(service.context(), signIn);
    QElapsedTimer clock;
    clock.start();
    QList<Sample> samples;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.setInterval(1);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        samples.append({clock.elapsed(), ScreenShowsPicture()});
    });
    sampler.start();

    QList<Change> changes;
    int steps = 0;
    const int wanted = 2 * rounds + 1; // the first segment is not a change
    QObject::connect(window, &BackdropWindow::SegmentStarted, [&](int, PlayerContainer* player) {
        ++steps;
        Change change;
        change.step = clock.elapsed();
        auto* yt = qobject_cast<YouTubeContainer*>(player);
        change.toYouTube = yt != nullptr;
        const qsizetype index = changes.size();
        if (yt) {
            QWebEnginePage* page = yt->HTMLViewer1()->page();
            const qint64 renderer = page->renderProcessPid();
            change.rendererAtStep = renderer > 0;
            QObject::connect(yt->RepositionTimer(), &QTimer::timeout, yt,
                             [&, index] { changes[index].intoView = clock.elapsed(); });
            QObject::connect(yt->LoadTimer(), &QTimer::timeout, yt, [&, index, page, renderer] {
                changes[index].pageRequested = clock.elapsed();
                QTimer::singleShot(0, page, [&, index, page, renderer] {
                    changes[index].sameRendererForPage =
                        renderer > 0 && page->renderProcessPid() == renderer;
                });
            });
            QObject::connect(
                page, &QWebEnginePage::titleChanged, yt, [&, index](const QString& title) {
                    if (YouTubeContainer::IsPlaying(title) && changes[index].playing < 0)
                        changes[index].playing = clock.elapsed();
                });
        }
        changes.append(change);
        if (steps == wanted + 1)
            QTimer::singleShot(1500, window, &QWidget::close);
    });
    QObject::connect(window, &QObject::destroyed, &app, [&] {
        sampler.stop();
        std::printf("change            black ms  stall before  stall at step  into view  "
                    "requested  PLAYING  page process at step\n");
        QList<double> blackTo;
        QList<double> blackFrom;
        // The first segment is no change; the last one was cut short.
        for (qsizetype c = 1; c + 1 < changes.size(); ++c) {
            Change& change = changes[c];
            const qint64 previous = changes[c - 1].step;
            const qint64 next = changes[c + 1].step;
            // The black of the change: the first black sample from just before the step on,
            // and the pictures either side of it; none, no black.
            qsizetype black = -1;
            for (qsizetype i = 1; i < samples.size(); ++i) {
                const Sample& s = samples[i];
                const qint64 gap = s.ms - samples[i - 1].ms;
                if (s.ms > previous + 300 && s.ms <= change.step)
                    change.longestStallBefore = std::max(change.longestStallBefore, gap);
                const qint64 before = samples[i - 1].ms;
                if (before >= change.step - 50 && before <= change.step + 300)
                    change.stallAtStep = std::max(change.stallAtStep, gap);
                if (black < 0 && s.ms > change.step - 100 && s.ms < next && !s.picture)
                    black = i;
            }
            qint64 last = -1;
            if (black < 0) {
                last = change.step;
                change.firstPictureAfter = change.step;
            } else {
                for (qsizetype i = black; i >= 0 && last < 0; --i)
                    if (samples[i].picture)
                        last = samples[i].ms;
                for (qsizetype i = black; i < samples.size() && samples[i].ms < next; ++i)
                    if (samples[i].picture) {
                        change.firstPictureAfter = samples[i].ms;
                        break;
                    }
            }
            change.lastPictureBefore = last;
            const double blackMs = change.firstPictureAfter < 0 || last < 0
                                       ? -1
                                       : double(change.firstPictureAfter - last);
            (change.toYouTube ? blackTo : blackFrom) << blackMs;
            const auto since = [&](qint64 at) { return at < 0 ? -1 : at - change.step; };
            std::printf("%-17s %8.0f  %12lld  %13lld",
                        change.toYouTube ? "movie -> YouTube" : "YouTube -> movie", blackMs,
                        change.longestStallBefore, change.stallAtStep);
            if (change.toYouTube)
                std::printf("  %9lld  %9lld  %7lld  %s", since(change.intoView),
                            since(change.pageRequested), since(change.playing),
                            change.rendererAtStep
                                ? (change.sameRendererForPage ? "running (kept for the page)"
                                                              : "running (another for the page)")
                                : "not yet");
            std::printf("\n");
        }
        std::printf("median black: movie -> YouTube %.0f ms, YouTube -> movie %.0f ms\n",
                    Median(blackTo), Median(blackFrom));
        std::fflush(stdout);
        app.quit();
    });
    window->Play(&playlist);
    return app.exec();
}
