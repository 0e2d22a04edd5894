#include "ZbarDecode.h"
#include "base/Prefs.h"
#include "playback/BackdropWindow.h"
#include "playback/FloatingQRWindow.h"
#include "playback/QRPlacement.h"
#include "playback/ServiceVideoContainer.h"
#include "playback/VideoStage.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"
#include "support/TestWindows.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

// The playback window under a real window manager (openbox): it covers the screen and keeps
// the keyboard, the QR code shows over the video as part of it, and nothing else of playback
// is a window the window manager could place, stack or focus.
class PlaybackWindowManagerTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // The sign-in the playback windows opened here share.
    TestWindows mWindows{mService.context()};
    UserAuthenticator& mSignIn = mWindows.authenticator();
    QProcess mWindowManager;
    PlaylistModel mPlaylist;
    QList<int> mSteps;

    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        return true;
    }
    static bool windowManagerRunning() {
        QByteArray out;
        return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, &out) &&
               out.contains("window id");
    }
    // What the X screen shows, as a person would see it.
    static QImage screenGrab() {
        QTemporaryDir dir;
        const QString png = dir.filePath("screen.png");
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QString size =
            QString("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height());
        if (!run("ffmpeg", {"-loglevel", "error", "-f", "x11grab", "-video_size", size, "-i",
                            qEnvironmentVariable("DISPLAY"), "-frames:v", "1", "-y", png}))
            return {};
        return QImage(png);
    }
    // What the X server says of the playback window: full screen in the window manager's eyes,
    // and where it is on the screen.
    static bool fullScreenOnX(const QWidget* window) {
        QByteArray out;
        return run("xprop", {"-id", QString::number(window->winId()), "_NET_WM_STATE"}, &out) &&
               out.contains("_NET_WM_STATE_FULLSCREEN");
    }
    static QRect placeOnX(const QWidget* window) {
        QByteArray out;
        if (!run("xwininfo", {"-id", QString::number(window->winId())}, &out))
            return {};
        const auto field = [&](const char* name) {
            const QRegularExpression re(QString::fromLatin1(name) + ":\\s*(-?\\d+)");
            return re.match(QString::fromUtf8(out)).captured(1).toInt();
        };
        return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                     field("Height"));
    }
    static bool coversTheScreen(const QWidget* window) {
        return fullScreenOnX(window) &&
               placeOnX(window) == QGuiApplication::primaryScreen()->geometry();
    }
    // Real key events through the X server, to whichever window has the focus. The window polls
    // the keyboard, so a key is held until its effect shows, as a person's finger would be.
    static bool keyDown(const QString& name) { return run("xdotool", {"keydown", name}); }
    static bool keyUp(const QString& name) { return run("xdotool", {"keyup", name}); }
    void cache(const QString& slug, const QString& access) {
        const QByteArray token = mService
                                     .request("GET", "/api/sas-token", {},
                                              {{"Accept", "application/json"},
                                               {"Authorization", "Bearer " + access.toUtf8()}})
                                     .body;
        const DemoService::Reply clip = mService.request(
            "GET", "/zunotv/marketing/1080p/" + slug + ".mp4" + QString::fromUtf8(token));
        QCOMPARE(clip.status, 200);
        QDir().mkpath(ServiceVideoContainer::ContentFolder());
        QFile file(ServiceVideoContainer::ContentFolder() + "/" + slug + ".mp4");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(clip.body);
    }
    BackdropWindow* play(const QStringList& rows) {
        mPlaylist.LoadPlaylistText(rows.join('\n'));
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mService.context(), mSignIn);
        connect(window, &BackdropWindow::SegmentStarted, this,
                [this](int row, PlayerContainer*) { mSteps << row; });
        window->Play(&mPlaylist);
        return window;
    }
    // The windows of this process that the window manager sees: top-level and shown.
    static QList<QWindow*> shownTopLevels() {
        QList<QWindow*> shown;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible())
                shown << w;
        return shown;
    }
    static QString movieRow() {
        return "0\t" + QUrl::fromLocalFile(Clips::Make(30)).toString() + "\t\tclip\t100";
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<PlayerContainer*>();
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        TestPrefs::Fresh();
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, access);
        cache("smile-club", access);

        mWindowManager.start("openbox", {"--sm-disable"});
        QVERIFY2(mWindowManager.waitForStarted(10000), "openbox did not start");
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRunning(), 15000);
    }
    void init() { mSteps.clear(); }
    void cleanup() {
        if (BackdropWindow* window = OpenPlayback())
            window->close();
        QTRY_VERIFY(!OpenPlayback());
        QTRY_COMPARE(PlayerContainer::LiveCount(), 0);
        qunsetenv("REELMONT_VIDEO_OUTPUT");
    }
    void cleanupTestCase() {
        mWindowManager.terminate();
        mWindowManager.waitForFinished(5000);
    }

    // On both video paths: the code shows at its place over the playing video, read back from
    // the X screen; it is part of the focused full-screen playback window, which keeps the
    // keyboard: real key presses move on and end playback.
    void codeOverTheVideoOfTheFocusedWindow_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("raster") << "raster";
        QTest::newRow("gl") << "gl";
    }
    void codeOverTheVideoOfTheFocusedWindow() {
        QFETCH(QString, path);
        qputenv("REELMONT_VIDEO_OUTPUT", path.toLatin1());
        const QString link = "https://harbourview-dental.example/smile-club";
        BackdropWindow* window =
            play({"3\tsmile-club\t\tSmile Club\t100\t1\t0.1\t0.1\t0.25\t#000000\t#FFFFFF\t" + link,
                  movieRow()});
        QTRY_VERIFY_WITH_TIMEOUT(window->QRCodeWindow() && window->QRCodeWindow()->isVisible(),
                                 15000);
        QCOMPARE(window->Stage()->View()->property("videoPath").toString(), path);
        auto* code = qobject_cast<FloatingQRWindow*>(window->QRCodeWindow());
        QVERIFY(code);
        QCOMPARE(code->window(), window);
        QCOMPARE(code->Surface()->parent(), window->windowHandle());
        QCOMPARE(shownTopLevels(), QList<QWindow*>{window->windowHandle()});
        QTRY_VERIFY_WITH_TIMEOUT(coversTheScreen(window), 5000);
        // The playback window keeps the focus: the code never takes it.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), window->windowHandle(), 5000);

        // On the screen, at its place over the playing picture: a quarter of the width, a tenth
        // in from the top-left corner of the 16:9 picture.
        const QRect place = QRPlacement::Place(window->rect(), 0.1, 0.1, 0.25);
        QCOMPARE(place, QRect(192, 108, 480, 480));
        QImage seen;
        QTRY_VERIFY_WITH_TIMEOUT(
            (seen = screenGrab(), ZbarDecode(seen.copy(place)) == QStringList{link}), 10000);
        QCOMPARE(seen.pixelColor(place.topLeft() + QPoint(2, 2)), QColor(Qt::white));
        QCOMPARE(seen.pixelColor(place.bottomRight() - QPoint(2, 2)), QColor(Qt::white));
        // Nowhere else: the rest of the screen holds no code.
        QImage outside = seen;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                outside.setPixelColor(x, y, Qt::black);
        QCOMPARE(ZbarDecode(outside), QStringList());

        // Real key presses reach the playback window: the right arrow moves on...
        QVERIFY(keyDown("Right"));
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 15000);
        QVERIFY(keyUp("Right"));
        QCOMPARE(mSteps.last(), 1);
        QTRY_VERIFY(!window->QRCodeWindow());
        QTRY_VERIFY_WITH_TIMEOUT(ZbarDecode(screenGrab()).isEmpty(), 5000);
        // ...and Escape ends playback.
        QPointer<BackdropWindow> guard(window);
        QVERIFY(keyDown("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
        QVERIFY(keyUp("Escape"));
    }

    // A YouTube row puts a web view into the playback window. The window keeps covering the
    // screen while it plays and after it, with the native surface it was first shown with.
    void fullScreenThroughAYouTubeRow() {
        REELMONT_SKIP_UNDER_SANITIZERS(
            "plays a YouTube page: Chromium inside Qt WebEngine is not built for them");
        qputenv("REELMONT_VIDEO_OUTPUT", "gl");
        BackdropWindow* window = play({"2\thT5mK2pQx9A\t\tYouTube\t100", movieRow()});
        const WId surface = window->winId();
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(coversTheScreen(window), 5000);
        QPointer<PlayerContainer> player = window->YouTubePlayer();
        QVERIFY(qobject_cast<YouTubeContainer*>(player.data()));
        // In view once its page has loaded.
        QTRY_COMPARE_WITH_TIMEOUT(player->geometry(), window->rect(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !qobject_cast<YouTubeContainer*>(player.data())->YouTubeStatus().isEmpty(), 15000);
        QCOMPARE(window->winId(), surface);
        QVERIFY(coversTheScreen(window));
        QCOMPARE(QGuiApplication::focusWindow(), window->windowHandle());

        QVERIFY(keyDown("Right"));
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 15000);
        QVERIFY(keyUp("Right"));
        QTRY_VERIFY(!player);
        QCOMPARE(window->winId(), surface);
        QVERIFY(coversTheScreen(window));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), window->windowHandle(), 5000);
    }

    // Whatever makes the window's native surface anew, the new one is asked for full screen and
    // the keyboard again.
    void fullScreenAskedAgainForANewSurface() {
        qputenv("REELMONT_VIDEO_OUTPUT", "raster");
        BackdropWindow* window = play({movieRow()});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(coversTheScreen(window), 5000);
        const WId before = window->winId();
        window->windowHandle()->destroy();
        window->windowHandle()->show();
        QTRY_VERIFY(window->internalWinId() && window->internalWinId() != before);
        QTRY_VERIFY_WITH_TIMEOUT(coversTheScreen(window), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), window->windowHandle(), 5000);
    }
};

REELMONT_TEST_MAIN(PlaybackWindowManagerTest)
#include "tst_PlaybackWindowManager.moc"
