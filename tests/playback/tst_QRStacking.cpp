/*
 * Plays a two-row playlist under openbox, a real window manager, and checks from outside the
 * process what a viewer would see. The QR window of the first row must be transient for the
 * playback window, and the playback window must keep the keyboard focus. The link must decode from
 * a grab of the X screen, and real key presses must move playback on and then end it. The helpers
 * run X tools and ffmpeg as child processes and read their output. initTestCase must sign in,
 * download the clip and start openbox before the test slot runs, and mSteps collects the rows that
 * SegmentStarted reports so the test can follow playback.
 */
#include "ZbarDecode.h"
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
#include "net/ServiceRequest.h"
#include "playback/BackdropWindow.h"
#include "playback/FloatingQRWindow.h"
#include "playback/ZUNOContainer.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

// The floating QR code under a real window manager: it stays visible above the focused
// full-screen playback window, which keeps the keyboard.
class QRStackingTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // Handed by reference to the BackdropWindow made in the test slot, so it lives as a member for
    // as long as the test object.
    UserAuthenticator mSignIn{mService.context()};
    // Started in initTestCase and terminated in cleanupTestCase, so it is running while the
    // playback window is shown and decides its stacking and focus.
    QProcess mWindowManager;
    PlaylistModel mPlaylist;
    // Rows passed by SegmentStarted, in order; the test waits on its size to know that playback
    // moved on.
    QList<int> mSteps;

    // A run counts as success only if the program finishes within 15 s with a normal exit and code
    // 0; stdout is copied to out only then.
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
    // A running EWMH window manager sets _NET_SUPPORTING_WM_CHECK on the root window, and xprop
    // prints "window id" only when that property exists, so this stays false until openbox has
    // taken over.
    static bool windowManagerRunning() {
        QByteArray out;
        return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, &out) &&
               out.contains("window id");
    }
    // What the X screen shows, as a person would see it.
    static QImage screenGrab() {
        // The temporary folder and its PNG are removed on return, after QImage has already read
        // the file.
        QTemporaryDir dir;
        const QString png = dir.filePath("screen.png");
        const QScreen* screen = QGuiApplication::primaryScreen();
        // x11grab takes the capture size as WxH; the primary screen's full geometry makes image
        // pixels match screen coordinates.
        const QString size =
            QString("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height());
        // If ffmpeg fails, the function returns a null image; callers wrap the grab in a QTRY
        // loop, so a failed grab is retried until the timeout.
        if (!run("ffmpeg", {"-loglevel", "error", "-f", "x11grab", "-video_size", size, "-i",
                            qEnvironmentVariable("DISPLAY"), "-frames:v", "1", "-y", png}))
            return {};
        return QImage(png);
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
        // The token reply body is appended unchanged after ".mp4" as the clip address's query.
        const DemoService::Reply clip = mService.request(
            "GET", "/zunotv/marketing/1080p/" + slug + ".mp4" + QString::fromUtf8(token));
        QCOMPARE(clip.status, 200);
        // mkpath also creates missing parent folders, and it succeeds when the folder already
        // exists.
        QDir().mkpath(ZUNOContainer::ContentFolder());
        QFile file(ZUNOContainer::ContentFolder() + "/" + slug + ".mp4");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(clip.body);
    }

private slots:
    // Order matters: the service runs before sign-in, preferences are initialised before the
    // access token is stored, and the token is needed to download the clip.
    void initTestCase() {
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        ModernPreferences::Initialise("Reelmont");
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        ModernPreferences::Preferences()->Set(PrefKey::AccessToken, access);
        cache("smile-club", access);

        // --sm-disable keeps openbox away from a session manager. waitForStarted only means the
        // process was launched, so the QTRY waits until openbox answers as the window manager.
        mWindowManager.start("openbox", {"--sm-disable"});
        QVERIFY2(mWindowManager.waitForStarted(10000), "openbox did not start");
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRunning(), 15000);
    }
    // Closes any playback window still open before openbox is stopped.
    void cleanupTestCase() {
        if (BackdropWindow* window = OpenPlayback())
            window->close();
        mWindowManager.terminate();
        mWindowManager.waitForFinished(5000);
    }

    void codeStaysAboveTheFocusedPlaybackWindow() {
        const QString link = "https://harbourview-dental.example/smile-club";
        const QString clip = Clips::Make(30);
        // Row 0 names the cached smile-club clip with a QR code at 0.1, 0.1 and a quarter width,
        // with its colours and link. Row 1 is a local 30-second clip, so there is a next row to
        // move on to.
        mPlaylist.LoadPlaylistText(QStringList{
            "3\tsmile-club\t\tSmile Club\t100\t1\t0.1\t0.1\t0.25\t#000000\t#FFFFFF\t" + link,
            "0\t" + QUrl::fromLocalFile(clip).toString() + "\t\tclip\t100"}
                                       .join('\n'));
        // Reuses a playback window that is already open rather than making a second one.
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mService.context(), mSignIn);
        // Connected before Play so that the first SegmentStarted, for row 0, is recorded.
        connect(window, &BackdropWindow::SegmentStarted, this,
                [this](int row, PlayerContainer*) { mSteps << row; });
        window->Play(&mPlaylist);
        QTRY_VERIFY_WITH_TIMEOUT(window->thisQRWindow() && window->thisQRWindow()->isVisible(),
                                 15000);
        QWidget* code = window->thisQRWindow();
        // A transient window is stacked by the window manager above its parent, so this is what
        // keeps the code over the full-screen window.
        QCOMPARE(code->windowHandle()->transientParent(), window->windowHandle());
        // The playback window keeps the focus: the code never takes it.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), window->windowHandle(), 5000);

        // On the screen, over the playing picture.
        QStringList seen;
        // The whole screen is decoded, again and again, for up to 10 s; a code hidden under the
        // playback window would never decode.
        QTRY_VERIFY_WITH_TIMEOUT((seen = ZbarDecode(screenGrab())).contains(link), 10000);

        // Real key presses reach the playback window: the right arrow moves on...
        QVERIFY(keyDown("Right"));
        // mSteps already holds row 0, so a size of 2 means the right arrow started another
        // segment; the next line checks that it was row 1.
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 5000);
        QVERIFY(keyUp("Right"));
        QCOMPARE(mSteps.last(), 1);
        // The code belongs to row 0, so its window goes away once row 1 plays.
        QTRY_VERIFY(!window->thisQRWindow());
        // ...and Escape ends playback.
        QPointer<BackdropWindow> guard(window);
        QVERIFY(keyDown("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
        // Released only after its effect shows, because the window polls the keyboard; a key left
        // down would carry into later X input.
        QVERIFY(keyUp("Escape"));
    }
};

REELMONT_TEST_MAIN(QRStackingTest)
#include "tst_QRStacking.moc"
