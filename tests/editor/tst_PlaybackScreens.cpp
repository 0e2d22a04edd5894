/*
 * Checks that playback opens on whichever screen the main window is on and sizes its players to
 * that screen. The custom main function must run first: it writes a two-screen layout and points
 * the offscreen platform at it before QApplication exists. twoScreens confirms that the layout
 * took effect. The data-driven test then places the main window on each screen, presses play and
 * compares the geometry of the BackdropWindow and its FilePlayer with that screen. cleanup closes
 * any playback window and waits until none is left, so each row starts with no playback open.
 */
#include "EditorFixture.h"
#include "support/Clips.h"
#include "support/OpenPlayback.h"

#include "playback/BackdropWindow.h"
#include "playback/FileContainer.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

using namespace EditorFixture;

// Two screens side by side, an office monitor and a smaller waiting-room TV: playback fills the
// screen the main window is on, and its players take that screen's size.
class PlaybackScreensTest : public QObject {
    Q_OBJECT

    static QScreen* screenNamed(const QString& name) {
        // Screens are matched by the names given in the layout that main writes; the result is
        // null when no screen has that name.
        for (QScreen* s : QGuiApplication::screens())
            if (s->name() == name)
                return s;
        return nullptr;
    }

private slots:
    void init() { freshPrefs(); }
    void cleanup() {
        if (BackdropWindow* b = OpenPlayback())
            b->close();
        QTRY_VERIFY(!OpenPlayback());
        closeAll();
    }

    void twoScreens() {
        // If the layout file were not read there would be one screen, and the later rows would
        // work with a null target screen.
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QVERIFY(screenNamed("tv"));
        QCOMPARE(QGuiApplication::primaryScreen()->name(), QString("office"));
    }

    void playbackFillsTheMainWindowsScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("second screen") << "tv";
        QTest::newRow("primary screen") << "office";
    }
    void playbackFillsTheMainWindowsScreen() {
        QFETCH(QString, screen);
        QScreen* target = screenNamed(screen);
        const QString clip = Clips::Make(3, 640, 360);
        QVERIFY(!clip.isEmpty());
        prefs().Set(PrefKey::Playlist,
                    "0\t" + QUrl::fromLocalFile(clip).toString() + "\t\tclip\t100");
        MainWindow* w = openMainWindow();
        // Calling winId creates the native window, so windowHandle() is not null when setScreen is
        // called next.
        w->winId(); // a native window to put on the screen
        w->windowHandle()->setScreen(target);
        // For "tv" this puts the window at (1960, 40), inside that screen's area of 1920,0 to
        // 3200,720.
        w->move(target->geometry().topLeft() + QPoint(40, 40));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->screen(), target);

        QTest::mouseClick(w->findChild<QWidget*>("newPlayButton"), Qt::LeftButton, {},
                          QPoint(5, 5));
        BackdropWindow* playback = OpenPlayback();
        QVERIFY(playback);
        QCOMPARE(playback->PlaybackScreen(), target);
        // The expected playback geometry is QRect(1920, 0, 1280, 720) for "tv" and QRect(0, 0,
        // 1920, 1080) for "office".
        QTRY_COMPARE(playback->geometry(), target->geometry());
        QCOMPARE(playback->screen(), target);

        // The local movie player comes into view at the size of that screen.
        QTRY_VERIFY_WITH_TIMEOUT(playback->FilePlayer(), 5000);
        FileContainer* player = playback->FilePlayer();
        // The player's geometry is relative to the playback window, so its origin is 0,0 and only
        // its size follows the screen, for example 1280x720 on "tv".
        QTRY_COMPARE_WITH_TIMEOUT(player->geometry(), QRect(QPoint(0, 0), target->size()), 5000);
    }
};

int main(int argc, char* argv[]) {
    // The offscreen platform takes a screen layout from a file.
    QTemporaryDir dir;
    const QString layout = dir.filePath(QStringLiteral("screens.json"));
    QFile file(layout);
    // Exits with 2, before any test runs, if the layout cannot be written.
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [
        {"name": "office", "x": 0, "y": 0, "width": 1920, "height": 1080,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "tv", "x": 1920, "y": 0, "width": 1280, "height": 720,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    // This must be set before QApplication is constructed, because the platform is chosen at that
    // point. The temporary dir, and so the file, lasts until main returns.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + layout.toUtf8());
    QApplication app(argc, argv);
    PlaybackScreensTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_PlaybackScreens.moc"
