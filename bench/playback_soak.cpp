// Plays a playlist of short real clips through many segment transitions in the playback window
// and prints the resident memory at the start and the end and the live player objects.
// usage: bench_playback_soak [transitions=500] [warm-up=100]   (needs a display: Xvfb, or
// QT_QPA_PLATFORM=offscreen)
#include "account/ServiceRequest.h"
#include "playback/BackdropWindow.h"
#include "playback/PlaybackTiming.h"
#include "playback/PlayerContainer.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <malloc.h>

// Also returns what the heap keeps after giving free pages back (`trimmedKb`), to tell memory in
// use from memory the allocator merely holds on to.
static long residentKb();
static long residentKb(long* trimmedKb) {
    const long raw = residentKb();
    malloc_trim(0);
    *trimmedKb = residentKb();
    return raw;
}

static long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // No service here: the download step's token request is refused at once, on loopback.
    ServiceRequest::zunoURL() = QStringLiteral("127.0.0.1:9");
    const int transitions = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    // Memory settles over the first hundred or so players (heap and media caches filling up);
    // the figures that matter are the ones after that.
    const int warmUp = argc > 2 ? QByteArray(argv[2]).toInt() : 100;

    QStringList rows;
    for (int i = 0; i < 3; ++i) {
        const QString clip = Clips::Make(0.3 + 0.1 * i, 320 + 160 * i, 180 + 90 * i);
        if (clip.isEmpty())
            return 1;
        rows << QStringLiteral("0\t") + QUrl::fromLocalFile(clip).toString() +
                    QStringLiteral("\t\tclip\t100\t0\t0\t0\t0\t\t\t");
    }
    // Short clips hand back at the give-up time; shorten it so transitions come fast.
    PlaybackTiming::SetGiveUpMs(200);

    PlaylistModel playlist;
    playlist.LoadPlaylistText(rows.join(QLatin1Char('\n')));
    BackdropWindow* window = BackdropWindow::instance();

    int steps = 0;
    long startKb = 0;
    long startTrimmedKb = 0;
    QElapsedTimer clock;
    QObject::connect(window, &BackdropWindow::SegmentStarted, [&](int, PlayerContainer*) {
        ++steps;
        if (steps == warmUp) {
            startKb = residentKb(&startTrimmedKb);
            clock.start();
            std::printf("after %d warm-up transitions: RSS %ld kB (trimmed %ld kB), live players "
                        "%d\n",
                        warmUp, startKb, startTrimmedKb, PlayerContainer::LiveCount());
        } else if (steps > warmUp && (steps - warmUp) % 100 == 0) {
            long trimmed = 0;
            const long raw = residentKb(&trimmed);
            std::printf("transition %d: RSS %ld kB (trimmed %ld kB), live players %d\n",
                        steps - warmUp, raw, trimmed, PlayerContainer::LiveCount());
        }
        std::fflush(stdout);
        if (steps == warmUp + transitions)
            QTimer::singleShot(0, window, &QWidget::close);
    });
    QObject::connect(window, &QObject::destroyed, &app, [&] {
        QTimer::singleShot(200, &app, [&] {
            long endTrimmedKb = 0;
            const long endKb = residentKb(&endTrimmedKb);
            std::printf("end, %d transitions in %.1f s: RSS %ld kB (start %ld kB, change %+ld kB,"
                        " %.2f kB per transition); trimmed %ld kB (start %ld kB, change %+ld kB);"
                        " live players after closing %d\n",
                        transitions, clock.elapsed() / 1000.0, endKb, startKb, endKb - startKb,
                        double(endKb - startKb) / transitions, endTrimmedKb, startTrimmedKb,
                        endTrimmedKb - startTrimmedKb, PlayerContainer::LiveCount());
            app.quit();
        });
    });
    window->Play(&playlist);
    return app.exec();
}
