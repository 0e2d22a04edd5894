/*
 * Tests how the players' frames reach the screen: which path VideoOutput picks for a given OpenGL
 * renderer and switch value, what the chosen path's view is, that playback reports start and then
 * stop on both paths, and that the raster view shows a solid clip's colour. Most checks run in
 * this process, each with a fresh 640x360 host window and a short give-up time. The checks that
 * must see the process as the program starts run this same executable again in a child process
 * with "--prepare" or "--play". main sends those arguments to childMain, which prints one line
 * that the parent compares as text.
 */
#include "playback/FileContainer.h"
#include "playback/PlaybackTiming.h"
#include "playback/VideoOutput.h"
#include "support/Clips.h"
#include "support/TestMain.h"

#include <QDir>
#include <QMediaPlayer>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <cerrno>
#include <cstdio>
#include <sys/wait.h>

// How the players' frames reach the screen: the choice by renderer and by the switch, playback
// reporting start and stop on both paths, and the colours of the raster path.
class VideoOutputTest : public QObject {
    Q_OBJECT

    QWidget* mHost = nullptr;

    // Builds a silent preview player embedded over the whole host and starts it. The caller holds
    // the result through a QPointer, because the player is gone once it hands back at the end of
    // playback.
    FileContainer* start(const QString& file) {
        auto* player = new FileContainer();
        player->SetIsPreview(true);
        player->SetMovieStatus(0);
        player->SetFilePath(QUrl::fromLocalFile(file).toString());
        player->SetVolume(0);
        player->Embed(mHost, QRect(0, 0, 640, 360));
        player->Start();
        return player;
    }

    // Starts the child with its own environment. The three Qt integration variables are removed so
    // that they are set only by the child's own PrepareProcess. The switch gets `forced`, and xcb
    // is the platform. Returns the child's trimmed standard output, for example "view=raster
    // started stopped".
    static QString runChild(const QStringList& arguments, const QString& forced) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_XCB_GL_INTEGRATION");
        env.remove("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION");
        env.remove("QT_QUICK_BACKEND");
        env.insert("REELMONT_VIDEO_OUTPUT", forced);
        env.insert("QT_QPA_PLATFORM", "xcb");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        // 40 s is longer than the child's own 20 s limit, so a child that hangs still gives a
        // readable mismatch instead of an empty string.
        if (!child.waitForFinished(40000))
            return QStringLiteral("(did not finish)");
        return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    }

private slots:
    void init() {
        mHost = new QWidget();
        mHost->resize(640, 360);
        mHost->show();
        // A short give-up time keeps each test quick; cleanup puts back 10000 ms.
        PlaybackTiming::SetGiveUpMs(300);
    }
    void cleanup() {
        delete mHost;
        // playbackReportsStartAndStop and rasterColours set the switch in this process; it is
        // cleared so that it doesn't carry into the next test.
        qunsetenv("REELMONT_VIDEO_OUTPUT");
        PlaybackTiming::SetGiveUpMs(10000);
    }

    // Software renderers (llvmpipe, softpipe, swrast) and an empty renderer string lead to raster,
    // and a hardware renderer leads to gl. A switch of "gl" wins over llvmpipe. " Raster ", with
    // spaces and a capital, still forces raster on a card. An unknown value on softpipe must not
    // lead to gl.
    void choiceByRenderer_data() {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QString>("path");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)"
                                  << ""
                                  << "raster";
        QTest::newRow("softpipe") << "softpipe"
                                  << ""
                                  << "raster";
        QTest::newRow("swrast") << "Mesa X11 swrast"
                                << ""
                                << "raster";
        QTest::newRow("no OpenGL") << ""
                                   << ""
                                   << "raster";
        QTest::newRow("graphics card") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"
                                       << ""
                                       << "gl";
        QTest::newRow("forced gl on llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)"
                                               << "gl"
                                               << "gl";
        QTest::newRow("forced raster on a card") << "NVIDIA GeForce GTX 1050/PCIe/SSE2"
                                                 << " Raster "
                                                 << "raster";
        QTest::newRow("unknown switch value") << "softpipe"
                                              << "fast"
                                              << "raster";
    }
    void choiceByRenderer() {
        QFETCH(QString, renderer);
        QFETCH(QString, forced);
        QFETCH(QString, path);
        QCOMPARE(VideoOutput::Name(VideoOutput::ForRenderer(renderer, forced)), path);
    }

    // This machine has no graphics card: Mesa's software renderer, or no OpenGL at all.
    void softwareRendererChoosesRaster() {
        // Logged so that a skipped run still shows which renderer this machine reported.
        const QString renderer = VideoOutput::ProbedRenderer();
        qInfo("OpenGL renderer: \"%s\"", qPrintable(renderer));
        if (!renderer.isEmpty() && !renderer.contains(QLatin1String("llvmpipe")) &&
            !renderer.contains(QLatin1String("softpipe")))
            QSKIP("this machine renders OpenGL in hardware");
        QCOMPARE(VideoOutput::Chosen(), VideoOutput::Path::Raster);
        FileContainer player;
        QVERIFY(qobject_cast<FrameView*>(player.VideoView()));
        QCOMPARE(player.VideoView()->property("videoPath").toString(), "raster");
        // A player built without Embed or Start already carries the raster view, under this object
        // name.
        QCOMPARE(player.VideoView()->objectName(), "MoviePlayer1");
    }

    // How the program starts: the choice made before the application exists, in a process of
    // its own, for this machine and for each value of the switch.
    void choiceBeforeTheApplication_data() {
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QString>("expected");
        // Wayland's integration stays: Qt draws the windows' title bars only with it.
        const QString off = "QT_XCB_GL_INTEGRATION=none QT_WAYLAND_CLIENT_BUFFER_INTEGRATION= "
                            "QT_QUICK_BACKEND=software";
        QTest::newRow("software renderer") << ""
                                           << "raster " + off;
        QTest::newRow("forced gl")
            << "gl"
            << "gl QT_XCB_GL_INTEGRATION= QT_WAYLAND_CLIENT_BUFFER_INTEGRATION= QT_QUICK_BACKEND=";
        QTest::newRow("forced raster") << "raster"
                                       << "raster " + off;
    }
    void choiceBeforeTheApplication() {
        QFETCH(QString, forced);
        QFETCH(QString, expected);
        // The automatic row expects raster, which only holds where the renderer is software.
        if (forced.isEmpty() && VideoOutput::Chosen() == VideoOutput::Path::Gl)
            QSKIP("this machine renders OpenGL in hardware");
        // The expected line ends before any " children" suffix, so the check fails if the probe
        // left a child process behind.
        QCOMPARE(runChild({"--prepare"}, forced), expected);
    }

    // Without OpenGL in the process (as the program runs on this machine) and with it forced on,
    // the player still reports that playback started and then stopped.
    void playbackInAProgramLikeProcess_data() {
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QString>("expected");
        QTest::newRow("automatic") << ""
                                   << "view=raster started stopped";
        QTest::newRow("forced gl") << "gl"
                                   << "view=gl started stopped";
    }
    void playbackInAProgramLikeProcess() {
        QFETCH(QString, forced);
        QFETCH(QString, expected);
        if (forced.isEmpty() && VideoOutput::Chosen() == VideoOutput::Path::Gl)
            QSKIP("this machine renders OpenGL in hardware");
        const QString clip = Clips::Make(1.0, 640, 360);
        QVERIFY(!clip.isEmpty());
        QCOMPARE(runChild({"--play", clip}, forced), expected);
    }

    void playbackReportsStartAndStop_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("gl") << "gl";
        QTest::newRow("raster") << "raster";
    }
    void playbackReportsStartAndStop() {
        QFETCH(QString, path);
        qputenv("REELMONT_VIDEO_OUTPUT", path.toUtf8());
        const QString clip = Clips::Make(1.0, 640, 360);
        QVERIFY(!clip.isEmpty());
        // `start` sets the raster or gl path from the switch set just above.
        QPointer<FileContainer> player = start(clip);
        // The player may stop and hand back between two looks: its status is taken at the
        // hand-back, while it still exists.
        int statusAtHandBack = -1;
        // The lambda writes to a local through a reference. It is safe only because the test waits
        // below until the player is destroyed, which happens before the local goes out of scope.
        connect(player.data(), &PlayerContainer::HandedBack, this,
                [&statusAtHandBack](PlayerContainer* p) {
                    statusAtHandBack = static_cast<FileContainer*>(p)->MovieStatus();
                });
        QCOMPARE(player->VideoView()->property("videoPath").toString(), path);
        // Only the gl path uses a QVideoWidget; the raster path uses a FrameView.
        QCOMPARE(bool(qobject_cast<QVideoWidget*>(player->VideoView())), path == "gl");
        QCOMPARE(player->VideoView()->size(), QSize(640, 360));
        // `!player ||` ends the wait early if the player is already gone, and the QVERIFY that
        // follows then fails at once instead of after 5 s. Status 2 means started.
        QTRY_VERIFY_WITH_TIMEOUT(!player || player->MovieStatus() >= 2, 5000); // started
        QVERIFY(player);
        // The raster path's view paints what its sink receives (on a busy machine GStreamer
        // may drop late frames, so only the first is awaited).
        if (auto* view = qobject_cast<FrameView*>(player->VideoView()))
            QTRY_VERIFY_WITH_TIMEOUT(!player || !view->CurrentImage().isNull(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.isNull(), 10000); // handed back...
        QCOMPARE(statusAtHandBack, 3);                    // ...once stopped at the end
    }

    void rasterColours_data() {
        QTest::addColumn<QString>("matrix");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QRgb>("expected");
        // Each colour is tried under both colour matrices. The expected colour is the source
        // colour itself, within 6 per channel.
        for (const QString matrix : {"bt709", "bt601"}) {
            QTest::addRow("%s red", qPrintable(matrix))
                << matrix << QRgb(0xFF0000) << qRgb(255, 0, 0);
            QTest::addRow("%s green", qPrintable(matrix))
                << matrix << QRgb(0x00C000) << qRgb(0, 192, 0);
            QTest::addRow("%s grey", qPrintable(matrix))
                << matrix << QRgb(0x808080) << qRgb(128, 128, 128);
        }
    }
    void rasterColours() {
        REELMONT_SKIP_UNDER_SANITIZERS("late frames of a one-second clip are dropped unseen");
        QFETCH(QString, matrix);
        QFETCH(QRgb, colour);
        QFETCH(QRgb, expected);
        qputenv("REELMONT_VIDEO_OUTPUT", "raster");
        const QString clip = Clips::Solid(colour, 1, matrix);
        QVERIFY(!clip.isEmpty());
        QPointer<FileContainer> player = start(clip);
        auto* view = qobject_cast<FrameView*>(player->VideoView());
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(!view->CurrentImage().isNull(), 10000); // every frame is alike
        const QImage image = view->CurrentImage();
        // The centre pixel is read, away from any scaling effects at the edges of the frame.
        const QRgb shown = image.pixel(image.width() / 2, image.height() / 2);
        qInfo("%s %06X shown as (%d,%d,%d)", qPrintable(matrix), colour & 0xFFFFFF, qRed(shown),
              qGreen(shown), qBlue(shown));
        QVERIFY2(qAbs(qRed(shown) - qRed(expected)) <= 6 &&
                     qAbs(qGreen(shown) - qGreen(expected)) <= 6 &&
                     qAbs(qBlue(shown) - qBlue(expected)) <= 6,
                 qPrintable(QStringLiteral("shown as (%1,%2,%3)")
                                .arg(qRed(shown))
                                .arg(qGreen(shown))
                                .arg(qBlue(shown))));
        delete player;
    }
};

// Child modes, run by the tests above in a process of their own, as the program starts:
//   --prepare         prints the path PrepareProcess chose and what it set
//   --play FILE       plays FILE in a preview player and prints its start and stop reports
static int childMain(int argc, char* argv[]) {
    // `mode` is either "--prepare" or "--play", because main calls childMain only for those two.
    const QByteArray mode = argv[1];
    // PrepareProcess runs before any application object exists, as it does when the program
    // starts.
    const VideoOutput::Path path = VideoOutput::PrepareProcess();
    if (mode == "--prepare") {
        // The probe leaves the program no process of its own to wait for, running or ended.
        const bool children = waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
        // The output has the form "raster QT_XCB_GL_INTEGRATION=none ...", where an unset variable
        // prints as empty after its '='.
        std::printf("%s QT_XCB_GL_INTEGRATION=%s QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=%s "
                    "QT_QUICK_BACKEND=%s%s\n",
                    qPrintable(VideoOutput::Name(path)),
                    qgetenv("QT_XCB_GL_INTEGRATION").constData(),
                    qgetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION").constData(),
                    qgetenv("QT_QUICK_BACKEND").constData(), children ? " children" : "");
        return 0;
    }
    // This attribute only takes effect when it is set before the application is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PlaybackTiming::SetGiveUpMs(300);
    QWidget host;
    host.resize(640, 360);
    host.show();
    auto* player = new FileContainer();
    player->SetIsPreview(true);
    player->SetMovieStatus(0);
    player->SetFilePath(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2])).toString());
    player->Embed(&host, QRect(0, 0, 640, 360));
    std::printf("view=%s", qPrintable(player->VideoView()->property("videoPath").toString()));
    // Each tick of the player's own status timer checks its status. `reported` makes each word
    // print once and in order: " stopped" only prints after " started". If status 2 is never seen,
    // neither word appears.
    QObject::connect(player->StatusCheckTimer(), &QTimer::timeout, [player] {
        static int reported = 0;
        if (player->MovieStatus() == 2 && reported == 0)
            std::printf(" started"), reported = 2;
        if (player->MovieStatus() == 3 && reported == 2)
            std::printf(" stopped"), reported = 3;
    });
    // The player deletes itself after handing back, which ends the child. The 20 s single shot
    // ends it when that never happens.
    QObject::connect(player, &QObject::destroyed, &app, &QCoreApplication::quit);
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    player->Start();
    app.exec();
    std::printf("\n");
    return 0;
}

int main(int argc, char* argv[]) {
    // Only these two arguments lead to a child run; any other arguments go to QTest.
    if (argc > 1 && (QByteArray(argv[1]) == "--prepare" || QByteArray(argv[1]) == "--play"))
        return childMain(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    VideoOutputTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_VideoOutput.moc"
