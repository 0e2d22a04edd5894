#include "account/UserAuthenticator.h"
#include "base/ServiceContext.h"
#include "playback/BackdropWindow.h"
#include "playback/FileContainer.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"
#include "support/TestPrefs.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

// The X server's own screen saver during real playback: it never comes on while the programme
// plays, however long nobody touches anything, and works again once playback ends.
class PlaybackKeepsScreenAwakeTest : public QObject {
    Q_OBJECT

    ServiceContext mContext{{}, TestPrefs::Store()};
    UserAuthenticator mSignIn{mContext};
    PlaylistModel mPlaylist;

    static Display* display() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->display() : nullptr;
    }
    static int saverState() {
        XScreenSaverInfo info{};
        XScreenSaverQueryInfo(display(), XDefaultRootWindow(display()), &info);
        return info.state;
    }

private slots:
    void initTestCase() {
        // No service here: the download step's token request is refused at once, on loopback.
        mContext.settings.serviceHost = QStringLiteral("127.0.0.1:9");
        QVERIFY2(display(), "needs an X display");
        int event = 0;
        int error = 0;
        QVERIFY(XScreenSaverQueryExtension(display(), &event, &error));
        // The saver comes on after 3 s without input (nothing here gives the server input).
        XSetScreenSaver(display(), 3, 0, DontPreferBlanking, AllowExposures);
        XFlush(display());
        QTRY_COMPARE_WITH_TIMEOUT(saverState(), ScreenSaverOn, 10000);
    }

    void saverOffWhilePlayingOnAfterEscape() {
        const QString clip = Clips::Make(10, 320, 180);
        QVERIFY(!clip.isEmpty());
        mPlaylist.LoadPlaylistText(QStringLiteral("0\t") + QUrl::fromLocalFile(clip).toString() +
                                   QStringLiteral("\t\tclip\t100\t0\t0\t0\t0\t\t\t"));
        auto* window = new BackdropWindow(mContext, mSignIn);
        QSignalSpy started(window, &BackdropWindow::SegmentStarted);
        window->Play(&mPlaylist);
        // Opening ends a saver that is already on.
        QTRY_COMPARE_WITH_TIMEOUT(saverState(), ScreenSaverOff, 5000);
        QVERIFY(started.wait(20000));

        // Twice the saver's time and more, looked at every 100 ms.
        int looks = 0;
        int on = 0;
        QElapsedTimer playing;
        playing.start();
        QTimer look;
        look.setInterval(100);
        connect(&look, &QTimer::timeout, this, [&] {
            ++looks;
            on += saverState() == ScreenSaverOn;
        });
        look.start();
        QTRY_VERIFY_WITH_TIMEOUT(playing.elapsed() > 7000, 15000);
        look.stop();
        QVERIFY(looks > 20);
        QCOMPARE(on, 0);
        // The movie played all the while.
        QVERIFY(window->FilePlayer());
        QCOMPARE(window->FilePlayer()->MediaPlayer()->playbackState(), QMediaPlayer::PlayingState);

        QTest::keyPress(window, Qt::Key_Escape);
        QTRY_VERIFY(!OpenPlayback());
        QTRY_COMPARE_WITH_TIMEOUT(saverState(), ScreenSaverOn, 10000);
    }
};

REELMONT_TEST_MAIN(PlaybackKeepsScreenAwakeTest)
#include "tst_PlaybackKeepsScreenAwake.moc"
