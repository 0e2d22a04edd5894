#include "ZbarDecode.h"
#include "base/Prefs.h"
#include "playback/BackdropWindow.h"
#include "playback/PlaybackTiming.h"
#include "playback/ServiceVideoContainer.h"
#include "playback/VideoOutput.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/OpenPlayback.h"
#include "support/TestWindows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QWebEngineView>
#include <QtEndian>
#include <QtTest>

// The playback window under a real Wayland compositor (weston with its desktop shell, started
// by run-test.sh): this process is a Wayland client that starts as the program does. What the
// output shows is read off the X screen weston draws into, and keys come through that X
// server's input, as a seat of the compositor: nothing is asked of the program's own objects.
// One playlist plays through every check in turn, moved on by the right arrow: a movie file, a
// service video with its QR code, a YouTube row, the movie again, then Escape.
class WaylandPlaybackTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // The sign-in the playback windows opened here share.
    TestWindows mWindows{mService.context()};
    UserAuthenticator& mSignIn = mWindows.authenticator();
    PlaylistModel mPlaylist;
    QList<int> mSteps;
    QPointer<BackdropWindow> mWindow;
    QRect mOutput;
    QRgb mPanel = 0;

    // The two videos: one solid colour each, far from the shell's greys and from each other.
    static constexpr QRgb ServiceColour = qRgb(0xC0, 0x20, 0x20);
    static constexpr QRgb MovieColour = qRgb(0x20, 0xA0, 0x40);
    static inline const QString Link = QStringLiteral("https://harbourview-dental.example/smile");
    static inline const QString YouTubeID = QStringLiteral("Kp4Wd8sNe2Q");

    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        return true;
    }
    // What the compositor's output shows, as a person would see it: the X screen weston draws
    // into, which Xvfb keeps in a file in XWD format (run-test.sh).
    static QImage screenGrab() {
        QFile file(qEnvironmentVariable("REELMONT_TEST_SCREEN_FILE"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray dump = file.readAll();
        if (dump.size() < 100)
            return {};
        // The header is big-endian 32-bit fields, then the colour map, then the rows.
        const auto field = [&dump](int i) {
            return qFromBigEndian<quint32>(dump.constData() + 4 * i);
        };
        const qint64 headerSize = field(0), width = field(4), height = field(5),
                     byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                     redMask = field(14), colours = field(19);
        const qint64 pixels = headerSize + colours * 12;
        if (bitsPerPixel != 32 || redMask != 0xFF0000 || width <= 0 || height <= 0 ||
            dump.size() < pixels + bytesPerLine * height)
            return {};
        QImage image(int(width), int(height), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row =
                reinterpret_cast<const uchar*>(dump.constData()) + pixels + y * bytesPerLine;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const quint32 value = byteOrder == 0 ? qFromLittleEndian<quint32>(row + 4 * x)
                                                     : qFromBigEndian<quint32>(row + 4 * x);
                out[x] = 0xFF000000u | (value & 0xFFFFFFu);
            }
        }
        return image;
    }
    static bool near(QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12 &&
               qAbs(qBlue(a) - qBlue(b)) <= 12;
    }
    // Where `shot` does not show `colour`: a grid over the whole output, its edges and corners
    // and the top rows where the shell's panel sits, leaving out `except`. Empty when it fills
    // the output.
    static QString notFilledBy(const QImage& shot, QRgb colour, const QRect& except = {}) {
        if (shot.isNull())
            return QStringLiteral("no picture");
        QList<QPoint> points;
        const int w = shot.width(), h = shot.height();
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 9; ++j)
                points << QPoint(qMin(w - 1, i * w / 16), qMin(h - 1, j * h / 9));
        for (int x = 0; x < w; x += 40)
            for (int y : {0, 8, 16, 24, 32})
                points << QPoint(x, y);
        QStringList wrong;
        for (const QPoint& p : points) {
            if (except.contains(p))
                continue;
            const QRgb seen = shot.pixel(p);
            if (!near(seen, colour))
                wrong << QString("(%1,%2) is (%3,%4,%5)")
                             .arg(p.x())
                             .arg(p.y())
                             .arg(qRed(seen))
                             .arg(qGreen(seen))
                             .arg(qBlue(seen));
        }
        return wrong.mid(0, 6).join(", ") +
               (wrong.size() > 6 ? QString(" and %1 more").arg(wrong.size() - 6) : QString());
    }
    // Where the code belongs: the placement's fractions of a 16:9 picture filling the output.
    QRect codePlace() const {
        return QRect(mOutput.width() / 10, mOutput.height() / 10, mOutput.width() / 4,
                     mOutput.width() / 4);
    }
    // A key pressed and released on the X server's keyboard, which weston's seat passes to the
    // focused surface.
    static bool key(const QString& name) { return run("xdotool", {"key", name}); }
    static bool mesaDriverLoaded() {
        QFile maps("/proc/self/maps");
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("_dri.so");
    }

    // Taps of the right arrow until the window moves on to `row`. Taps, not a held key: the
    // window moves on again while the key stays down, and a release from a separate process
    // may come late on a busy machine. More than one: a skip while the next segment is still
    // being made ready is ignored, as for a person, who would press again.
    void skip(int row) {
        const qsizetype before = mSteps.size();
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QVERIFY(key("Right"));
            if (QTest::qWaitFor([&] { return mSteps.size() > before; }, 4000))
                break;
        }
        QCOMPARE(mSteps.size(), before + 1);
        QCOMPARE(mSteps.last(), row);
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        mOutput = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(mOutput.width() >= 640);
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        TestPrefs::Fresh();
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, access);
        // The service video as the download cache would hold it, in a colour of our choosing.
        const QString service = Clips::Solid(ServiceColour, 180, QStringLiteral("bt709"), 10);
        QVERIFY(!service.isEmpty());
        QDir().mkpath(ServiceVideoContainer::ContentFolder());
        QVERIFY(QFile::copy(service, ServiceVideoContainer::ContentFolder() + "/smile-club.mp4"));
        const QString movie = Clips::Solid(MovieColour, 180, QStringLiteral("bt709"), 10);
        QVERIFY(!movie.isEmpty());
        // The stand-in makes the YouTube page's clip on first use, and the web engine starts on
        // first use: both before any player's clock runs, which still only has to outlast a
        // slow start here.
        QCOMPARE(mService.request("GET", "/youtube-media/" + YouTubeID + ".mp4").status, 200);
        {
            QWebEngineView warmUp;
            warmUp.setHtml("<title>warm</title>");
            QTRY_COMPARE_WITH_TIMEOUT(warmUp.title(), QStringLiteral("warm"), 30000);
        }
        PlaybackTiming::SetGiveUpMs(30000);
        const QString movieRow = "0\t" + QUrl::fromLocalFile(movie).toString() + "\t\tMovie\t0";
        mPlaylist.LoadPlaylistText(QStringList{
            movieRow,
            "3\tsmile-club\t\tSmile Club\t0\t1\t0.1\t0.1\t0.25\t#000000\t#FFFFFF\t" + Link,
            "2\t" + YouTubeID + "\t\tYouTube\t0", movieRow}
                                       .join('\n'));

        // The desktop before playback: the shell's panel across the top, which full screen must
        // cover.
        QImage desktop;
        QTRY_VERIFY_WITH_TIMEOUT(!(desktop = screenGrab()).isNull(), 10000);
        mPanel = desktop.pixel(mOutput.width() / 2, 4);
        QVERIFY2(!notFilledBy(desktop, ServiceColour).isEmpty(), "the video shows already");
    }
    void cleanupTestCase() {
        if (mWindow)
            mWindow->close();
    }

    // As the program starts on a machine without a graphics card: the probe found software
    // OpenGL on Wayland and chose the raster path with Qt's OpenGL off, so Mesa's driver is
    // never loaded.
    void rasterPathWithoutMesa() {
        if (!qEnvironmentVariableIsEmpty("REELMONT_VIDEO_OUTPUT"))
            QSKIP("the video path is forced");
        QCOMPARE(qgetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), QByteArray("none"));
        QCOMPARE(qgetenv("QT_QUICK_BACKEND"), QByteArray("software"));
        QCOMPARE(VideoOutput::Chosen(), VideoOutput::Path::Raster);
        QVERIFY(!mesaDriverLoaded());
    }

    // Full screen on the output: the video's colour everywhere, where the shell's panel was
    // included.
    void movieFillsTheOutput() {
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mService.context(), mSignIn);
        mWindow = window;
        connect(window, &BackdropWindow::SegmentStarted, this,
                [this](int row, PlayerContainer*) { mSteps << row; });
        window->Play(&mPlaylist);
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 15000);
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = notFilledBy(screenGrab(), MovieColour)).isEmpty(),
                                  qPrintable(wrong), 15000);
    }

    // Keys from the compositor's seat reach the playback window: the right arrow moves on to
    // the service video. Its code is decoded from the output's picture, in the part of it where
    // the placement puts it (with room for its quiet zone).
    void rightArrowSkipsToTheCodeAtItsPlace() {
        QVERIFY(mWindow);
        skip(1);
        if (QTest::currentTestFailed())
            return;
        const int margin = codePlace().width() / 8;
        const QRect around = codePlace().adjusted(-margin, -margin, margin, margin) & mOutput;
        QStringList seen;
        QImage shot;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (seen = ZbarDecode((shot = screenGrab()).copy(around))).contains(Link),
            qPrintable("read there: " + seen.join(", ") +
                       "; anywhere: " + ZbarDecode(shot).join(", ")),
            10000);
    }

    // Once the code shows, the video still fills the rest of the output.
    void fullScreenHoldsUnderTheCode() {
        QVERIFY(mWindow);
        QTRY_VERIFY_WITH_TIMEOUT(ZbarDecode(screenGrab()).contains(Link), 10000);
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (wrong = notFilledBy(screenGrab(), ServiceColour, codePlace())).isEmpty(),
            qPrintable(wrong), 10000);
    }

    // The YouTube row's page plays in the window.
    void youTubePagePlays() {
        QVERIFY(mWindow);
        skip(2);
        if (QTest::currentTestFailed())
            return;
        QPointer<YouTubeContainer> player =
            qobject_cast<YouTubeContainer*>(mWindow->YouTubePlayer());
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(!player || YouTubeContainer::IsPlaying(player->YouTubeStatus()),
                                 30000);
        QVERIFY(player);
        // The page's picture, not the desktop, at the top of the output.
        QTRY_VERIFY_WITH_TIMEOUT(!near(screenGrab().pixel(mOutput.width() / 2, 4), mPanel), 10000);
    }

    // Past the web page, full screen still holds: the next video covers the whole output.
    void movieAfterYouTubeFillsTheOutput() {
        QVERIFY(mWindow);
        skip(3);
        if (QTest::currentTestFailed())
            return;
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = notFilledBy(screenGrab(), MovieColour)).isEmpty(),
                                  qPrintable(wrong), 15000);
    }

    void escapeEndsPlayback() {
        QVERIFY(mWindow);
        QVERIFY(key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!mWindow, 5000);
        // The desktop again.
        QTRY_VERIFY_WITH_TIMEOUT(near(screenGrab().pixel(mOutput.width() / 2, 4), mPanel), 10000);
    }

    // The web page and the players came and went: still no Mesa in the process.
    void mesaStayedOut() {
        if (!qEnvironmentVariableIsEmpty("REELMONT_VIDEO_OUTPUT"))
            QSKIP("the video path is forced");
        QVERIFY(!mesaDriverLoaded());
    }
};

int main(int argc, char* argv[]) {
    // As the program starts: the video path is chosen before the application exists.
    VideoOutput::PrepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WaylandPlaybackTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_WaylandPlayback.moc"
